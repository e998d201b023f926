/*
 * Carries file operations through to Linux system calls, most of them answering 0 or the errno
 * value of the failure, so callers need not read errno themselves. Replacing a whole file, locking
 * and syncing a directory go to helpers instead. Mount lookup asks statx first; where the answer
 * carries no mount id, it resolves the path and searches the process's mount table. Callers share
 * one object that holds no state of its own.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/atomic_file.h"
#include "core/bounded_read.h"
#include "workcopy/file_system.h"
#include "workcopy/mount_table.h"

namespace wick {
namespace {

// errno is read only after a failure, because a successful call may leave an older value there.
int real_answer(int result) { return result == 0 ? 0 : errno; }

// With a null second argument realpath allocates the result, so it is freed here once copied. The
// last component must exist too; on failure `resolved` keeps its old value.
int resolved_path(const std::filesystem::path& path, std::filesystem::path& resolved) {
  char* found = ::realpath(path.c_str(), nullptr);
  if (found == nullptr) return errno;
  resolved = found;
  ::free(found);
  return 0;
}

// `path` with every symbolic link on its way resolved but a last one,
// which lies on the mount of the directory that holds it.
int resolved_but_last(const std::filesystem::path& path, std::filesystem::path& resolved) {
  const std::filesystem::path name = path.filename();
  // These names are no entries of their own: a trailing slash gives an empty name, and ".." must
  // be walked to find the directory it means.
  if (name.empty() || name == "." || name == "..") return resolved_path(path, resolved);
  const std::filesystem::path dir = path.parent_path();
  // A bare name has an empty parent, hence ".". If `link` leads to /data, "link/a.toml" becomes
  // "/data/a.toml"; the last name is appended without a check that it exists.
  if (const int error = resolved_path(dir.empty() ? "." : dir, resolved); error != 0) return error;
  resolved /= name;
  return 0;
}

// Reads `stream` to its end, giving each entry but "." and "..", then
// closes it; the error that stopped the reading, or 0.
template <class Visit>
int read_and_close(DIR* stream, const Visit& visit) {
  // readdir returns null both at the end and on an error; only errno tells them apart, so it must
  // start at 0.
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(name, entry->d_type);
  }
  // Taken before closedir, which may set errno itself.
  const int error = errno;
  ::closedir(stream);
  return error;
}

// The calls as the kernel answers them.
class RealFileSystem final : public FileSystem {
 public:
  int lstat(const std::filesystem::path& path, struct stat& st) override {
    return real_answer(::lstat(path.c_str(), &st));
  }

  int stat(const std::filesystem::path& path, struct stat& st) override {
    return real_answer(::stat(path.c_str(), &st));
  }

  int mount_id(const std::filesystem::path& path, std::uint64_t& id) override {
    struct statx st;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &st) != 0) return errno;
    // statx can succeed without filling in the mount id, which the mask shows. Both ways treat a
    // last symbolic link as itself, so they ask about the same object.
    if ((st.stx_mask & STATX_MNT_ID) == 0) return mount_id_from_mount_table(path, id);
    id = st.stx_mnt_id;
    return 0;
  }

  int open(const std::filesystem::path& path, int flags, mode_t mode, int& fd) override {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    return fd < 0 ? errno : 0;
  }

  int open_at(int dir_fd, const std::string& relative, int flags, int& fd) override {
    // No mode is passed, so `flags` must not ask for a file to be created.
    fd = ::openat(dir_fd, relative.c_str(), flags | O_CLOEXEC);
    return fd < 0 ? errno : 0;
  }

  int read_directory(int dir_fd, std::vector<DirectoryEntry>& entries) override {
    entries.clear();
    // The stream takes a descriptor of its own, so that `dir_fd` stays the
    // caller's.
    const int own = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return errno;
    DIR* stream = ::fdopendir(own);
    if (stream == nullptr) {
      // Saved before close can overwrite it. A failed fdopendir has not taken the descriptor, so
      // it is closed here.
      const int error = errno;
      ::close(own);
      return error;
    }
    ::rewinddir(stream);
    // The duplicate shares its read position with `dir_fd`; without the rewind, a second listing
    // through the same descriptor would start where the first ended. On an error `entries` may
    // hold part of the directory.
    return read_and_close(stream, [&](std::string_view name, unsigned char type) {
      entries.push_back(DirectoryEntry{std::string(name), type});
    });
  }

  int stat_at(int dir_fd, const std::string& name, struct stat& st) override {
    return real_answer(::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW));
  }

  int resolve(const std::filesystem::path& path, std::filesystem::path& resolved) override {
    return resolved_path(path, resolved);
  }

  int make_directory(const std::filesystem::path& dir) override { return real_answer(::mkdir(dir.c_str(), 0777)); }

  // mkdtemp replaces the six X's that must end `pattern`, in place, so on success `pattern` is the
  // new directory's name.
  int make_unique_directory(std::string& pattern) override { return ::mkdtemp(pattern.data()) == nullptr ? errno : 0; }

  int remove_directory(const std::filesystem::path& dir) override { return real_answer(::rmdir(dir.c_str())); }

  int unlink(const std::filesystem::path& path) override { return real_answer(::unlink(path.c_str())); }

  int rename(const std::filesystem::path& from, const std::filesystem::path& to, RenameMode mode) override {
    if (mode == RenameMode::Replacing) return real_answer(::rename(from.c_str(), to.c_str()));
    // An exchange needs both paths to exist; the other flag makes an existing target fail with
    // EEXIST.
    const unsigned flags = mode == RenameMode::Exchanging ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    return real_answer(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
  }

  int link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_answer(::link(from.c_str(), to.c_str()));
  }

  int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) override {
    names.clear();
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return errno;
    return read_and_close(stream, [&](std::string_view name, unsigned char) { names.emplace_back(name); });
  }

  int check_writable(const std::filesystem::path& dir) override {
    // Changing entries in a directory takes both write and search permission, checked here for the
    // effective user, not the real one.
    return real_answer(::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS));
  }

  // The qualified name reaches the free function; unqualified, the method would call itself.
  void sync_directory(const std::filesystem::path& dir) override { wick::sync_directory(dir); }

  Status replace_file(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) override {
    return replace_file_atomically(path, bytes, mode);
  }

  Result<std::optional<FileLock>> lock(const std::filesystem::path& path, LockKind kind, std::chrono::milliseconds wait,
                                       bool read_only_ok) override {
    return FileLock::lock(path, kind, wait, read_only_ok);
  }
};

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem real;
  return real;
}

int mount_id_from_mount_table(const std::filesystem::path& path, std::uint64_t& id) {
  std::filesystem::path resolved;
  if (const int error = resolved_but_last(path, resolved); error != 0) return error;
  // An unreadable table and a path not found in it both answer ENOTSUP, while a path that cannot
  // be resolved keeps its own errno. `id` is set only on success.
  const Result<std::string> table = read_file_within("/proc/self/mountinfo", kMountTableLimit);
  if (!table) return ENOTSUP;
  const std::optional<std::uint64_t> found = mount_id_in_table(*table, resolved.string());
  if (!found) return ENOTSUP;
  id = *found;
  return 0;
}

}  // namespace wick
