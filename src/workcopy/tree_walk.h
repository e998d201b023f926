// The files of a tree that a listing of spec files looks at, found with
// their stats through the working copy's FileSystem: each directory is read
// and its files stat'ed by name within it, so the kernel looks up one name
// per file rather than the whole path, and the directories of a large tree
// are read on a few threads at once.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "workcopy/file_stamp.h"
#include "workcopy/file_system.h"

namespace wick {

// A regular file named "*.toml", by its '/'-separated path below the tree.
struct WalkedFile {
  std::string below;
  FileStamp stamp;

  bool operator==(const WalkedFile&) const = default;
};

// A name the walk takes for a spec file's (exactly "*.toml", lower case).
bool is_spec_file_name(std::string_view name);

// Whether the walk looks further at an entry a directory names, with the
// type it gives (a DT_ value): not at a name beginning with ".", nor at
// what is typed as neither a directory nor a spec file.
bool worth_a_look(std::string_view name, unsigned char type);

enum class WalkedEntry { kSkipped, kFile, kDirectory };

// What the walk takes an entry worth a look for: one typed as a directory
// is one; anything else by its stat `st` (links not followed), so that what
// was replaced since the directory was read is no file of the walk, and a
// directory only one of unknown type.
WalkedEntry walked_entry(std::string_view name, unsigned char type, const struct stat* st);

// What the read of one directory found, in the order the directory gives
// its names. A failure ends the read: what was found before it is kept.
struct DirectoryListing {
  std::vector<WalkedFile> files;
  std::vector<std::string> subdirectories;  // by path below the tree
  Status status;
};

// Reads the directory at `below` ("" for the tree itself) of the tree `dir`,
// open at `tree_fd`. Names beginning with "." are skipped; of the rest, the
// directories and the regular files named "*.toml" are kept, links not
// followed. A file that is no longer regular when stat'ed is left out. A
// directory that cannot be opened gives "reading {dir/below}".
DirectoryListing list_directory(const std::filesystem::path& dir, int tree_fd, const std::string& below,
                                FileSystem& fs);

// The files list_directory keeps, from every directory below `dir`, in the
// order of a walk that reads one directory at a time: the files of a
// directory, then its subdirectories, the last one it names first. The
// first failure in that order is the one returned, whichever thread met it.
Result<std::vector<WalkedFile>> walk_tree_files(const std::filesystem::path& dir, FileSystem& fs);

}  // namespace wick
