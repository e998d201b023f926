// The lock that makes the commands changing one working copy take turns and
// keeps its readers from seeing a change half made: an flock on
// `.glimmerwick/lock`, exclusive for writers, shared for readers.
#pragma once

#include <chrono>
#include <filesystem>

#include "core/error.h"
#include "core/file_lock.h"
#include "workcopy/file_system.h"

namespace wick {

inline constexpr const char* kLockRelative = ".glimmerwick/lock";

// How long a command waits for another one to finish with the working copy.
inline constexpr std::chrono::milliseconds kWorkingCopyLockWait{2000};

// The message of a command that waited in vain.
inline constexpr const char* kWorkingCopyBusy = "another wickctl is changing this working copy";

std::filesystem::path lock_file_path(const std::filesystem::path& root);

// Fails as refuse_links_below does when `.glimmerwick` or its lock file is
// a symbolic link, which stops every command: then says what to do about it.
Status refuse_links_to_lock(const std::filesystem::path& root, FileSystem& fs);

// Locks the working copy at `root`, whose `.glimmerwick` exists, waiting up
// to `wait`; then fails with kWorkingCopyBusy. A directory in the lock
// file's place fails saying how to clear it. A reader of a working copy
// it may not write gets an unlocked FileLock: no writer can be at work there
// without the right to create the lock file.
Result<FileLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, FileSystem& fs,
                                   std::chrono::milliseconds wait = kWorkingCopyLockWait);

}  // namespace wick
