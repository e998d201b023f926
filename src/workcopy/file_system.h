// The file system a working copy lies on, as its updates see it: every
// call that names a path of the working copy goes through this interface,
// so that the program runs on the real one and its tests on stand-ins that
// answer as other kinds of file systems do (a FUSE one, one that cannot
// exchange or link files, another file system mounted inside the working
// copy). What a file system can do is asked once per update
// (file_system_abilities.h), not found out from each call's error.
//
// Each call gives 0 or the error number the system answered (an errno
// value); descriptors it opens are the caller's to close.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/file_lock.h"

namespace wick {

// An entry of a directory as the directory names it, with the type it
// gives (a DT_ value, DT_UNKNOWN where the file system gives none).
struct DirectoryEntry {
  std::string name;
  unsigned char type;

  bool operator==(const DirectoryEntry&) const = default;
};

enum class RenameMode {
  // Over whatever lies at the new name (rename).
  Replacing,
  // Fails with EEXIST where anything lies there (RENAME_NOREPLACE).
  NotReplacing,
  // The two names swap their files (RENAME_EXCHANGE).
  Exchanging,
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The status of what lies at `path`, a symbolic link not followed.
  virtual int lstat(const std::filesystem::path& path, struct stat& st) = 0;
  // The same, symbolic links followed.
  virtual int stat(const std::filesystem::path& path, struct stat& st) = 0;
  // The number the kernel gives the mount `path` lies on, a symbolic link
  // not followed: two directories of one device may lie on two mounts of
  // it (a bind mount), across which no rename or link reaches: statx's
  // mount id, or, where statx does not give one (kernels before 5.8), the
  // kernel's mount table's. ENOTSUP where neither tells.
  virtual int mount_id(const std::filesystem::path& path, std::uint64_t& id) = 0;
  // open(2) with `flags` and O_CLOEXEC; the new descriptor in `fd`.
  virtual int open(const std::filesystem::path& path, int flags, mode_t mode, int& fd) = 0;
  // The same for `relative` below the directory open at `dir_fd`, which a
  // reader of many files of one tree looks them up from, one name at a
  // time.
  virtual int open_at(int dir_fd, const std::string& relative, int flags, int& fd) = 0;
  // The entries of the directory open at `dir_fd`, "." and ".." left out,
  // in the order the system gives them; `dir_fd` stays open.
  virtual int read_directory(int dir_fd, std::vector<DirectoryEntry>& entries) = 0;
  // The status of what `name` names in the directory open at `dir_fd`, a
  // symbolic link not followed.
  virtual int stat_at(int dir_fd, const std::string& name, struct stat& st) = 0;
  // The path `path` leads to, every symbolic link on the way resolved
  // (realpath(3)): every part of it must exist.
  virtual int resolve(const std::filesystem::path& path, std::filesystem::path& resolved) = 0;
  virtual int make_directory(const std::filesystem::path& dir) = 0;
  // mkdtemp(3): `pattern` ends in "XXXXXX", which become the new name.
  virtual int make_unique_directory(std::string& pattern) = 0;
  virtual int remove_directory(const std::filesystem::path& dir) = 0;
  virtual int unlink(const std::filesystem::path& path) = 0;
  virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to, RenameMode mode) = 0;
  virtual int link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // The names in `dir`, "." and ".." left out, in the order the system
  // gives them.
  virtual int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) = 0;
  // 0 where this process may make and remove entries in `dir`.
  virtual int check_writable(const std::filesystem::path& dir) = 0;
  // Makes the entries of `dir` durable; a file system that cannot sync a
  // directory is no error.
  virtual void sync_directory(const std::filesystem::path& dir) = 0;
  // Replaces the file at `path` whole, as core's replace_file_atomically
  // does (a temporary file beside it, synced, renamed over it); the error
  // names `path`.
  virtual Status replace_file(const std::filesystem::path& path, std::string_view bytes,
                              std::optional<mode_t> mode = std::nullopt) = 0;
  // Locks the file at `path` as core's FileLock::lock does.
  virtual Result<std::optional<FileLock>> lock(const std::filesystem::path& path, LockKind kind,
                                               std::chrono::milliseconds wait, bool read_only_ok) = 0;
};

// The file system of the machine, as the program uses it.
FileSystem& real_file_system();

// The number of the mount `path` lies on (a symbolic link not followed)
// as the kernel's mount table (/proc/self/mountinfo) gives it: how the
// machine's mount_id tells it where statx does not. ENOTSUP where the
// table tells none.
int mount_id_from_mount_table(const std::filesystem::path& path, std::uint64_t& id);

}  // namespace wick
