// Removing a directory tree of the working copy's own (a staging
// directory, an old base copy) in a walk that ends whatever the file
// system does. On a FUSE file system a file that a program still holds
// open is not removed: an unlink renames it to a hidden name in its
// directory, and an unlink of that name makes another, so a removal that
// goes on until nothing is left never ends while the program holds it.
#pragma once

#include <cstddef>
#include <filesystem>

#include "workcopy/file_system.h"

namespace wick {

// Removes `top` and everything below it: each directory listed once, each
// entry in it removed once, the directories removed deepest first. What
// cannot be removed is left for a later command. Gives how many files are
// left below `top`, 0 when it is gone (or was never there).
std::size_t remove_tree(FileSystem& fs, const std::filesystem::path& top);

}  // namespace wick
