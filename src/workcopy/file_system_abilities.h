// What the file system of a working copy can do, asked of it once per
// update by trying each thing on files of its own, so that an update
// chooses how it switches its targets once (update_switch.h) instead of
// learning it from each target's error.
#pragma once

#include <filesystem>

#include "workcopy/file_system.h"

namespace wick {

struct FileSystemAbilities {
  // Exchanges two files in one rename (RENAME_EXCHANGE).
  bool exchange = false;
  // Renames without replacing a file at the new name (RENAME_NOREPLACE).
  bool no_replace = false;
  // Gives a file a second name (link).
  bool link = false;
  // Removes a file that a program still holds open. FUSE file systems
  // instead rename it to a hidden name in its directory until it is
  // closed, and an unlink of that name makes another.
  bool remove_open = false;

  bool operator==(const FileSystemAbilities&) const = default;
};

// Tries each ability in a new directory made in `dir` and removed again.
// A directory that cannot be made there tells nothing: every ability is
// taken as missing.
FileSystemAbilities probe_abilities(FileSystem& fs, const std::filesystem::path& dir);

// Renames `from` to `to` without replacing anything at `to` (EEXIST where
// something lies there), the way `can` allows: by RENAME_NOREPLACE, else by
// a rename that first looks whether anything lies there, which sets
// `looked_first`. The caller holds the working copy's lock, so only another
// program's save can come between that look and the rename.
int rename_without_replacing(FileSystem& fs, const FileSystemAbilities& can, const std::filesystem::path& from,
                             const std::filesystem::path& to, bool* looked_first = nullptr);

}  // namespace wick
