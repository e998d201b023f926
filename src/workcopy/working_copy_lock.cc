#include "workcopy/working_copy_lock.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "workcopy/file_access.h"

namespace wick {
namespace {

// A lock that cannot be taken because something else lies in the lock
// file's place stops every command: what to do about it follows the reason.
Error lock_failed(Error reason, const std::filesystem::path& path) {
  Error failed = std::move(reason).context("locking " + path.string());
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return failed;
  return Error(std::move(failed).to_string() +
               "\nwickctl locks this file, which holds nothing, so that commands on the working copy take turns; a "
               "directory in its place stops every one of them.\nInspect it, and remove it once it holds nothing you "
               "need: the next command makes the file again.");
}

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& root) { return root / kLockRelative; }

Result<FileLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, std::chrono::milliseconds wait) {
  // A lock file is made where the path leads: never through a planted link.
  WICK_TRY(refuse_links_below(root, kLockRelative));
  const std::filesystem::path path = lock_file_path(root);
  Result<std::optional<FileLock>> lock = FileLock::lock(path, kind, wait, kind == LockKind::Shared);
  if (!lock) return lock_failed(std::move(lock).error(), path);
  if (!*lock) return Error(kWorkingCopyBusy);
  return std::move(**lock);
}

}  // namespace wick
