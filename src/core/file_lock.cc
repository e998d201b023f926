#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/io_error.h"

namespace wick {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{10};
// Rounds of opening a lock file that others keep removing before giving up.
constexpr int kMaxAttempts = 100;

enum class Outcome { Locked, TimedOut, Failed };

// Polls for the lock until the deadline, so that the wait is bounded even
// where a blocking flock could not be interrupted.
Outcome take(int fd, int operation, Clock::time_point deadline, int& error) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return Outcome::Locked;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      error = errno;
      return Outcome::Failed;
    }
    if (Clock::now() >= deadline) return Outcome::TimedOut;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool same_file(int fd, const std::filesystem::path& path) {
  struct stat held;
  struct stat named;
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

bool is_read_only_error(int e) { return e == EACCES || e == EROFS || e == EPERM; }

}  // namespace

Result<std::optional<FileLock>> FileLock::lock(const std::filesystem::path& path, LockKind kind,
                                               std::chrono::milliseconds wait, bool read_only_ok) {
  const Clock::time_point deadline = Clock::now() + wait;
  const int operation = kind == LockKind::Shared ? LOCK_SH : LOCK_EX;
  for (int attempt = 0;; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == ENOENT && path.has_parent_path() && attempt < kMaxAttempts) {
      // A cleaner removed the directory after our caller made it.
      if (::mkdir(path.parent_path().c_str(), 0777) != 0 && errno != EEXIST) return system_error(errno);
      continue;
    }
    if (fd < 0 && read_only_ok && is_read_only_error(errno)) {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0 && errno == ENOENT) return std::optional<FileLock>(FileLock(-1, kind));
    }
    if (fd < 0) return system_error(errno);
    int error = 0;
    switch (take(fd, operation, deadline, error)) {
      case Outcome::Locked:
        break;
      case Outcome::TimedOut:
        ::close(fd);
        return std::optional<FileLock>();
      case Outcome::Failed:
        ::close(fd);
        return system_error(error);
    }
    // The lock counts only on the file the path still names: one removed or
    // replaced while we waited is no lock at all for the next comer.
    if (same_file(fd, path)) return std::optional<FileLock>(FileLock(fd, kind));
    ::close(fd);
    if (attempt >= kMaxAttempts) return Error(path.string() + " keeps being replaced");
  }
}

std::optional<FileLock> FileLock::lock_directory(const std::filesystem::path& dir, std::chrono::milliseconds wait) {
  const std::filesystem::path target = dir.empty() ? "." : dir;
  const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int error = 0;
  if (take(fd, LOCK_EX, Clock::now() + wait, error) != Outcome::Locked) {
    ::close(fd);
    return std::nullopt;
  }
  return FileLock(fd, LockKind::Exclusive);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), kind_(other.kind_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    kind_ = other.kind_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

void FileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool FileLock::make_exclusive(std::chrono::milliseconds wait) {
  if (fd_ < 0) return false;
  if (kind_ == LockKind::Exclusive) return true;
  int error = 0;
  if (take(fd_, LOCK_EX, Clock::now() + wait, error) == Outcome::Locked) {
    kind_ = LockKind::Exclusive;
    return true;
  }
  ::close(fd_);
  fd_ = -1;
  return false;
}

}  // namespace wick
