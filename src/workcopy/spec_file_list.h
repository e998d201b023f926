// Finding the spec files of a tree on disk without reading them: where each
// one lies, by spec path, with its stamp, for the whole tree or for the part
// that a path filter selects.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "workcopy/file_stamp.h"
#include "workcopy/file_system.h"

namespace wick {

struct SpecFileEntry {
  std::string spec_path;
  // The path below the tree as the disk spells it, when that is not
  // spec_path (a name that is not UTF-8); empty otherwise.
  std::string disk_path;
  // Taken when the file was listed, before anything read it.
  FileStamp stamp;

  // Where the file lies in the tree at `dir`.
  std::filesystem::path file(const std::filesystem::path& dir) const;

  bool operator==(const SpecFileEntry&) const = default;
};

// In spec-path order, each spec path once.
using SpecFileList = std::vector<SpecFileEntry>;

using SpecFileVisitor = std::function<Status(SpecFileEntry entry)>;

// Whether `dir` is a directory, links followed: a tree that is not there has
// no spec files.
bool is_existing_directory(const std::filesystem::path& dir, FileSystem& fs);

// Calls `visit` for every spec file below `start`, a '/'-separated path
// below `dir` ("" for `dir` itself) that names a directory, in the order a
// depth-first walk meets them. Spec files are the regular files named
// "*.toml" (exactly, lower case) whose relative path keeps the spec-path
// rule; names beginning with "." and symbolic links are skipped, whatever
// they are. A directory that cannot be listed gives "reading {}".
Status walk_spec_files(const std::filesystem::path& dir, const std::string& start, const SpecFileVisitor& visit,
                       FileSystem& fs);

// The spec files of the tree at `dir` (links followed to it) that `filters`
// select, every one for an empty set; a missing `dir` has none. Only the
// directories a filter names are listed, so a file elsewhere in the tree
// is never looked at. Of two names that read as one spec path (names that
// are not UTF-8), the one the walk meets last is kept.
Result<SpecFileList> list_spec_files(const std::filesystem::path& dir, const std::set<std::string>& filters,
                                     FileSystem& fs);

}  // namespace wick
