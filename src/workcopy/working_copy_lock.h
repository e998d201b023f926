// The lock that makes the commands changing one working copy take turns and
// keeps its readers from seeing a change half made: an flock on
// `.glimmerwick/lock`, exclusive for writers, shared for readers; and, for
// a writer, the record of its process in `.glimmerwick/holder`, made only
// where none is. A FUSE view of the working copy that does not pass locks
// on (bindfs by default) and the directory beneath it each lock a file of
// their own, so that a command through one would not exclude a command
// through the other; the record is one file, seen the same through both.
// A record whose process is gone (killed) is taken over: removed by the
// one command that holds the claim on it, a file beside it made where
// none is, while it is still that record. A record whose process this
// command cannot look at (another PID namespace, another boot) is never
// taken over: the command waits for it, then stops naming that process
// and how to clear the record once it has ended.
#pragma once

#include <chrono>
#include <filesystem>

#include "core/error.h"
#include "core/file_lock.h"
#include "workcopy/file_system.h"

namespace wick {

inline constexpr const char* kLockRelative = ".glimmerwick/lock";
inline constexpr const char* kHolderRelative = ".glimmerwick/holder";

// How long a command waits for another one to finish with the working copy.
inline constexpr std::chrono::milliseconds kWorkingCopyLockWait{2000};

// The message of a command that waited in vain.
inline constexpr const char* kWorkingCopyBusy = "another wickctl is changing this working copy";

std::filesystem::path lock_file_path(const std::filesystem::path& root);
std::filesystem::path holder_file_path(const std::filesystem::path& root);

// A working copy locked for one command.
class WorkingCopyLock {
 public:
  WorkingCopyLock(WorkingCopyLock&& other) noexcept;
  WorkingCopyLock& operator=(WorkingCopyLock&& other) noexcept;
  WorkingCopyLock(const WorkingCopyLock&) = delete;
  WorkingCopyLock& operator=(const WorkingCopyLock&) = delete;
  ~WorkingCopyLock();

  // Whether a lock is held (a reader of a working copy it may not write
  // holds none).
  bool valid() const { return flock_.valid(); }
  LockKind kind() const { return flock_.kind(); }

  // Turns a reader's lock into a writer's, waiting up to `wait` for each
  // part of it. As FileLock::make_exclusive: what was read under the shared
  // lock must be read again. It fails as lock_working_copy does for a
  // writer, saying what stopped it, and then no lock is held.
  Status make_exclusive(std::chrono::milliseconds wait);

  // Lets the lock go before the object ends: the record first.
  void release();

  // Removes the record alone, for a writer that goes on to remove the
  // lock file and `.glimmerwick` while it holds the flock.
  void release_record();

 private:
  friend Result<WorkingCopyLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, FileSystem& fs,
                                                   std::chrono::milliseconds wait);
  WorkingCopyLock(std::filesystem::path root, FileSystem& fs, FileLock flock)
      : root_(std::move(root)), fs_(&fs), flock_(std::move(flock)) {}

  // Makes the record of this process, waiting until `deadline` for a
  // holder that runs, or that this command cannot look at, to let go.
  Status hold_record(std::chrono::steady_clock::time_point deadline);

  std::filesystem::path root_;
  FileSystem* fs_;
  FileLock flock_;
  bool holds_record_ = false;
};

// Fails as refuse_links_below does when `.glimmerwick` or its lock file is
// a symbolic link, which stops every command: then says what to do about it.
Status refuse_links_to_lock(const std::filesystem::path& root, FileSystem& fs);

// Locks the working copy at `root`, whose `.glimmerwick` exists, waiting up
// to `wait`; then fails with kWorkingCopyBusy, followed, where a record
// stops it that no running command of this namespace holds, by what that
// record is and how to clear it; a record that cannot be made fails with
// what stopped it and what to mend. A directory in the lock
// file's place fails saying how to clear it. A reader of a working copy
// it may not write gets an unlocked lock: no writer can be at work there
// without the right to create the lock file.
Result<WorkingCopyLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, FileSystem& fs,
                                          std::chrono::milliseconds wait = kWorkingCopyLockWait);

}  // namespace wick
