// The file operations below a working-copy root: reading only regular
// files, and refusing to write through a symbolic link, so that a link
// planted in the tree cannot send a write outside it. Each goes through the
// working copy's FileSystem, the machine's unless a caller gives another.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"

namespace wick {

// The largest file of a working copy read: the largest member a revision
// archive may hold. A spec file is checked against its own, smaller limit
// once read.
inline constexpr std::size_t kWorkingCopyFileLimit = std::size_t{64} << 20;

// The whole content of a regular file (links followed). Anything else (a
// FIFO, a device, a directory) fails without being opened for reading
// data; a file past kWorkingCopyFileLimit fails with FileTooLarge before
// it is read. The error is the system's, without context.
Result<std::string> read_regular_file(const std::filesystem::path& path, FileSystem& fs);
// The same into `out`, whose storage is reused: a caller reading many files
// one after another touches no new memory for each. `out` is empty after a
// failure.
Status read_regular_file_into(const std::filesystem::path& path, std::string& out, FileSystem& fs);
// Opens the file as read_regular_file does and reads none of it: the same
// failures but those that only reading finds (a read error, a file that grew
// past the bound).
Status check_regular_file(const std::filesystem::path& path, FileSystem& fs);
// Reads the rest of the file open as `fd`, whose status gave `size`, into
// `out`: one byte beyond `size` asked for, so that the read that fills it
// also finds the end, and more for a file that grew meanwhile. False, and
// `out` empty, once it passes kWorkingCopyFileLimit; the error is the
// system's.
Result<bool> read_open_file_within_limit(int fd, std::size_t size, std::string& out);

// True when anything, a symbolic link included, lies at `path`.
bool exists_no_follow(const std::filesystem::path& path, FileSystem& fs);
// True when a regular file lies at `path` itself: a symbolic link, even to
// a regular file, is not one.
bool is_regular_file_no_follow(const std::filesystem::path& path, FileSystem& fs);

// Makes the directory and its missing ancestors; the error names `dir`
// ("writing {dir}: ..."), as every failed write names what it writes.
Status make_directories(const std::filesystem::path& dir, FileSystem& fs);

// Fails unless what lies at `path`, if anything, is of `kind` (S_IFREG or
// S_IFDIR): "{path} is not a regular file" or "... is not a directory", or
// "{path} is a symbolic link" for a link.
Status refuse_unless_kind(const std::filesystem::path& path, mode_t kind, FileSystem& fs);

// Fails with "{} is a symbolic link" when any existing component of
// `relative` below `root` (the target included, the root excluded) is a
// symbolic link. `relative` is '/'-separated.
Status refuse_links_below(const std::filesystem::path& root, std::string_view relative, FileSystem& fs);

}  // namespace wick
