// Finding the spec files of a tree on disk without reading them: where each
// one lies, by spec path, for the whole tree or for the part that a path
// filter selects.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/error.h"

namespace wick {

// Spec path to the file on disk, in path order.
using SpecFileList = std::map<std::string, std::filesystem::path>;

using SpecFileVisitor = std::function<Status(std::string spec_path, const std::filesystem::path& file)>;

// Whether `dir` is a directory, links followed: a tree that is not there has
// no spec files.
bool is_existing_directory(const std::filesystem::path& dir);

// Calls `visit` for every spec file below `start`, which is `dir` or a
// directory below it, with its path relative to `dir`, in the order a
// depth-first walk meets them. Spec files are the regular files named
// "*.toml" (exactly, lower case) whose relative path keeps the spec-path
// rule; names beginning with "." and symbolic links are skipped, whatever
// they are. A directory that cannot be listed gives "reading {}".
Status walk_spec_files(const std::filesystem::path& dir, const std::filesystem::path& start,
                       const SpecFileVisitor& visit);

// The spec files of the tree at `dir` (links followed to it) that `filters`
// select, every one for an empty set; a missing `dir` has none. Only the
// directories a filter names are listed, so a file elsewhere in the tree
// is never looked at.
Result<SpecFileList> list_spec_files(const std::filesystem::path& dir, const std::set<std::string>& filters);

}  // namespace wick
