// Paths of the command line and of the disk turned into spec paths: relative
// to the working-copy root, '/'-separated.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

struct WorkingCopy;

// Drops "." components and lets ".." remove the component before it (or
// nothing, at the start or after the root). No file-system access.
std::filesystem::path normalize_path(const std::filesystem::path& path);

// The path as every message shows a directory: without "." components or a
// trailing separator ("wc/." and "wc/" are "wc"), ".." kept, since a link
// before it would make dropping both lead elsewhere; "." stays ".".
std::filesystem::path without_dot_components(const std::filesystem::path& path);

// The names of a path's components, without empty ones and without "."
// after the first; the root directory counts as the name "/".
std::vector<std::string> path_components(const std::filesystem::path& path);

// True when `path` equals `root` or lies below it, component by component.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// The part of `path` below `root` (all of it when it is not below), each
// component as text (invalid UTF-8 as U+FFFD), joined with '/'. The root
// itself gives "".
std::string relative_spec_path(const std::filesystem::path& root, const std::filesystem::path& path);

// The spec path of a command-line path: joined to `cwd` (an absolute path
// stands for itself), normalised and taken relative to the root. Fails with
// "{} is outside the working copy {}" (the argument as typed, the root).
Result<std::string> to_spec_path(const WorkingCopy& wc, const std::filesystem::path& cwd,
                                 const std::filesystem::path& arg);

// The spec paths of command-line paths, as a sorted set without
// duplicates; the first path outside the working copy fails as
// to_spec_path does.
Result<std::set<std::string>> spec_paths_of_arguments(const WorkingCopy& wc, const std::filesystem::path& cwd,
                                                      const std::vector<std::string>& args);

}  // namespace wick
