// Spec trees on disk: reading the spec files below a directory, writing and
// removing single files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/spec_tree.h"

namespace wick {

struct WorkingCopy;

// The spec files below `dir`: regular files named "*.toml" (exactly, lower
// case) whose relative path keeps the spec-path rule. Names beginning with
// "." and symbolic links are skipped, whatever they are; so are other
// files. A missing `dir` gives an empty tree. A directory that cannot be
// listed or a file that cannot be read gives "reading {}".
Result<SpecTree> scan_spec_tree(const std::filesystem::path& dir, FileSystem& fs);

// The base copy (`.glimmerwick/base`) and the working files.
Result<SpecTree> read_base_tree(const WorkingCopy& wc, FileSystem& fs);
Result<SpecTree> read_spec_tree(const WorkingCopy& wc, FileSystem& fs);

// Fails naming the first symbolic link on the way to any of the paths below
// `root`; writers of many files call it before their first write.
template <class Paths>
Status refuse_links_for_all(const std::filesystem::path& root, const Paths& spec_paths, FileSystem& fs);

// Writes one file below `root`, atomically, keeping the old file's mode and
// making missing directories. A symbolic link on the way is refused; a
// failed write gives "writing {}" with the full path.
Status write_tree_file(const std::filesystem::path& root, std::string_view spec_path, std::string_view bytes,
                       FileSystem& fs);

// Removes one regular file below `root` (none there is no error), then every
// directory this leaves empty, up to but never including the root.
Status remove_tree_file(const std::filesystem::path& root, std::string_view spec_path, FileSystem& fs);

// Removes the directories above `spec_path` below `root` that are empty,
// from its parent up, never the root.
void remove_empty_parents(const std::filesystem::path& root, std::string_view spec_path, FileSystem& fs);

}  // namespace wick

#include "workcopy/file_access.h"

namespace wick {

template <class Paths>
Status refuse_links_for_all(const std::filesystem::path& root, const Paths& spec_paths, FileSystem& fs) {
  for (const auto& entry : spec_paths) {
    if constexpr (requires { entry.first; }) {
      WICK_TRY(refuse_links_below(root, entry.first, fs));
    } else {
      WICK_TRY(refuse_links_below(root, entry, fs));
    }
  }
  return {};
}

}  // namespace wick
