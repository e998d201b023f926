// How a command takes hold of a working copy: found, locked, and settled
// (an update a killed writer journaled is completed first, what that did
// handed to the caller's SettledSink), so that the command sees the state
// before or after any other command's change, never one half made.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/settled_updates.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_lock.h"

namespace wick {

enum class WorkingCopyAccess { Read, Write };

// A working copy held for the rest of one command.
struct OpenedWorkingCopy {
  WorkingCopy wc;
  // Shared for readers, exclusive for writers and for a reader that had
  // to settle the working copy.
  WorkingCopyLock lock;
};

// The working copy that holds `start` (the nearest enclosing directory with
// `.glimmerwick/base.json`), opened under the lock. A directory whose
// `.glimmerwick` holds a journal or a staging directory but no base.json (a
// checkout into a new directory, killed) is settled on the way up; when
// that leaves no base.json there, the search goes on above it.
// `wait` bounds each wait for the lock. Every call goes to `fs`.
Result<OpenedWorkingCopy> open_working_copy(const std::filesystem::path& start, WorkingCopyAccess access,
                                            const SettledSink& settled, FileSystem& fs,
                                            std::chrono::milliseconds wait = kWorkingCopyLockWait);

// As open_working_copy, for commands that also run outside a working copy:
// nullopt when there is none.
Result<std::optional<OpenedWorkingCopy>> open_working_copy_if_any(
    const std::filesystem::path& start, WorkingCopyAccess access, const SettledSink& settled, FileSystem& fs,
    std::chrono::milliseconds wait = kWorkingCopyLockWait);

// True when `dir/.glimmerwick` is a directory: a working copy, or a
// checkout that was interrupted or is under way.
bool has_marker_directory(const std::filesystem::path& dir, FileSystem& fs);

// The exclusive lock of a checkout into `dir`, which need not exist yet.
// The directories made for the lock are removed again when the command
// ends without a checkout (no base.json there).
class CheckoutTargetLock {
 public:
  CheckoutTargetLock(CheckoutTargetLock&& other) noexcept;
  CheckoutTargetLock& operator=(CheckoutTargetLock&&) = delete;
  ~CheckoutTargetLock();

 private:
  friend Result<CheckoutTargetLock> lock_checkout_target(const std::filesystem::path& dir, const SettledSink& settled,
                                                         FileSystem& fs, std::chrono::milliseconds wait);
  CheckoutTargetLock(std::filesystem::path dir, WorkingCopyLock lock, std::vector<std::filesystem::path> made,
                     FileSystem& fs);

  std::filesystem::path dir_;
  FileSystem* fs_;
  WorkingCopyLock lock_;
  // Shallowest first.
  std::vector<std::filesystem::path> made_;
};

// Makes `dir/.glimmerwick` when missing, locks it and settles it.
Result<CheckoutTargetLock> lock_checkout_target(const std::filesystem::path& dir, const SettledSink& settled,
                                                FileSystem& fs, std::chrono::milliseconds wait = kWorkingCopyLockWait);

}  // namespace wick
