// A working copy: a directory of spec files whose root holds
// `.glimmerwick/base.json` (the base record) and `.glimmerwick/base/` (an
// untouched copy of the base revision's files).
#pragma once

#include <filesystem>
#include <optional>

#include "core/error.h"
#include "workcopy/base_info.h"
#include "workcopy/file_system.h"

namespace wick {

struct WorkingCopy {
  // Where base.json was found, as the upward walk reached it: neither
  // canonicalised nor with links resolved.
  std::filesystem::path root;
  BaseInfo base;
};

inline constexpr const char* kMarkerDir = ".glimmerwick";
// The same two places as paths relative to the root.
inline constexpr const char* kBaseInfoRelative = ".glimmerwick/base.json";
inline constexpr const char* kBaseTreeRelative = ".glimmerwick/base";

std::filesystem::path base_info_path(const std::filesystem::path& root);
std::filesystem::path base_tree_dir(const std::filesystem::path& root);

// The working copy whose root is `dir`, when `dir/.glimmerwick/base.json`
// is a regular file (links followed); errors as find_working_copy's.
Result<std::optional<WorkingCopy>> read_working_copy_at(const std::filesystem::path& dir, FileSystem& fs);

// The lexical parent: the path without its last component; nullopt at the
// root or for a single relative component.
std::optional<std::filesystem::path> lexical_parent(const std::filesystem::path& path);

// The nearest directory from `start` upwards (lexically, without resolving
// links or "..") that holds `.glimmerwick/base.json` as a regular file.
// A marker that cannot be read stops the walk with the bare error; one that
// does not parse gives "reading {}" with its path.
Result<std::optional<WorkingCopy>> find_working_copy(const std::filesystem::path& start, FileSystem& fs);

// "not in a working copy (run `wickctl spec pull` first)"
Error not_in_a_working_copy();

// Replaces base.json with the working copy's record, atomically, making
// `.glimmerwick` first when it is missing.
Status write_base_info(const WorkingCopy& wc, FileSystem& fs);

}  // namespace wick
