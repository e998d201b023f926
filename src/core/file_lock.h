// Advisory locks (flock) between wickctl processes, held for the life of
// the object. The kernel drops a lock when its holder dies, so a killed
// process never leaves one behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "core/error.h"

namespace wick {

enum class LockKind { Shared, Exclusive };

class FileLock {
 public:
  // Locks the file at `path`, creating it (mode 0644) when it is missing,
  // and waits up to `wait` for another holder to let go. nullopt when the
  // time ran out; an error when the file cannot be opened or locked. A lock
  // file that someone removed while this process waited is opened again,
  // so two holders never hold two different files. With `read_only_ok`, a
  // file that cannot be created or opened for writing because the
  // directory or file is read-only is locked as it is, or, when missing,
  // gives an unlocked FileLock (valid() false): nobody can change what lies
  // there without the right to create it.
  static Result<std::optional<FileLock>> lock(const std::filesystem::path& path, LockKind kind,
                                              std::chrono::milliseconds wait, bool read_only_ok = false);

  // Locks a directory itself (exclusive), for writers of files in it.
  // nullopt when the time ran out or the file system offers no such lock.
  static std::optional<FileLock> lock_directory(const std::filesystem::path& dir, std::chrono::milliseconds wait);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Whether a lock is held.
  bool valid() const { return fd_ >= 0; }
  LockKind kind() const { return kind_; }

  // Lets the lock go before the object ends.
  void release();

  // Turns a shared lock into an exclusive one, waiting up to `wait`. The
  // kernel may let the shared lock go before the exclusive one is granted,
  // so whatever was read under the shared lock must be read again. False
  // when the time ran out (the lock is then shared again or none).
  bool make_exclusive(std::chrono::milliseconds wait);

 private:
  FileLock(int fd, LockKind kind) : fd_(fd), kind_(kind) {}
  int fd_ = -1;
  LockKind kind_ = LockKind::Shared;
};

}  // namespace wick
