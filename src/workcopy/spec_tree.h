// The in-memory forms of a spec tree and of the working copy's overlay.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace wick {

// All files of a spec tree: '/'-separated relative path to the file's bytes,
// iterated in byte order of the paths.
using SpecTree = std::map<std::string, std::string>;

// The changed paths of a working copy against its base, in path order: the
// new content of an added or modified file, or nullopt for a deleted one.
using Overlay = std::map<std::string, std::optional<std::string>>;

}  // namespace wick
