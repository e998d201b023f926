// Replacing a file whole, so that a reader (or a crash) sees either the old
// content or the new one, never a mix or a truncated file; and the two kinds
// of files written that way for others: credentials only the owner may read,
// and files that another program on the host owns or reads.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// Writes `bytes` to a fresh temporary file in the target's directory, forces
// it to disk and renames it over `path`. The temporary file's name begins
// with "." and ends with ".tmp", so no directory scan takes it for a spec
// file, and it is unique, so two writers never share one.
//
// The new file gets `mode` when given (exactly, whatever the umask);
// otherwise the old file's permission bits when there is one, else the
// usual 0666 less the umask. The parent directory must exist. On failure
// the temporary file is removed and the target is left as it was; the
// error is "writing {path}: " and the system's text, as for every writer
// here, so that the message names the file.
//
// A writer killed between creating its temporary file and the rename
// leaves the file behind, perhaps holding a secret. So every writer locks
// the directory (flock, bounded wait) for the life of its temporary file,
// and under that lock first removes the leftovers of its own target; a
// writer that cannot get the lock removes nothing.
Status replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                               std::optional<mode_t> mode = std::nullopt);

// As replace_file_atomically, but the finished temporary file is linked to
// `path` instead of renamed over it, so that nothing already there (a
// file, a directory, a link, dangling or not) is ever replaced, even when
// it appears while the bytes are written. False, and nothing written, when
// the name is taken.
Result<bool> create_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                    std::optional<mode_t> mode = std::nullopt);

// True when `entry` is the name of a temporary file that a writer of the
// file named `target` makes: "." + target + "." + 12 letters or digits +
// ".tmp".
bool is_temporary_of(std::string_view entry, std::string_view target);

// Removes the temporary files that writers of `path` left in its directory
// (is_temporary_of), regular files only. The caller holds the directory's
// lock, so no writer is still filling one of them. Failures are ignored.
void remove_leftover_temporaries(const std::filesystem::path& path);

// Makes a directory's entries (a rename into it) durable. Failures are
// ignored: some file systems cannot sync a directory.
void sync_directory(const std::filesystem::path& dir);

// A file that holds credentials, written so that nobody but the owner can
// read it: replaces `path` atomically (replace_file_atomically) with a file
// of exactly `mode`, whatever the umask. Missing parent directories are made
// with mode 0700. On any failure the temporary file is removed and the
// target is left as it was; the error names `shown`, the path as the user
// gave it, or `path` when that is empty.
Status write_private_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                          const std::filesystem::path& shown = {});

// The rights of a file that another program on the host owns or reads
// (service configuration, environment files, credentials handed to a
// service).
struct HostFileRights {
  // The mode of the new file.
  mode_t mode = 0644;
  // The group of the new file; nullopt keeps the writer's.
  std::optional<gid_t> group;
  // An existing regular file keeps its own mode, owner and group instead:
  // the operator's choice outlives our rewrite.
  bool keep_existing = false;
};

// Replaces the file that `path` names, atomically (a temporary file beside
// it, synced, then renamed over it). A symbolic link is followed and its
// target replaced, so the link stays. Missing parent directories are made
// with the usual mode (0777 less the umask) so that the service can reach
// its files. The error names `path`.
Status write_host_file(const std::filesystem::path& path, std::string_view bytes, const HostFileRights& rights);

// For files written below a chosen root (an image of another machine's
// file system): fails with "{link} is a symbolic link leading out of
// {root}" when a symbolic link on the way from `root` to `path`, `path`
// itself included, resolves to a place outside the root, so that a write
// meant for the image cannot land on this machine. Links that stay inside
// pass, and with the root "/" every link does. A dangling link passes: the
// writer replaces it rather than follow it.
Status refuse_links_out_of(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace wick
