#include "workcopy/working_copy_lock.h"

#include <optional>
#include <utility>

#include "workcopy/file_access.h"

namespace wick {

std::filesystem::path lock_file_path(const std::filesystem::path& root) { return root / kLockRelative; }

Result<FileLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, std::chrono::milliseconds wait) {
  // A lock file is made where the path leads: never through a planted link.
  WICK_TRY(refuse_links_below(root, kLockRelative));
  const std::filesystem::path path = lock_file_path(root);
  Result<std::optional<FileLock>> lock = FileLock::lock(path, kind, wait, kind == LockKind::Shared);
  if (!lock) return std::move(lock).error().context("locking " + path.string());
  if (!*lock) return Error(kWorkingCopyBusy);
  return std::move(**lock);
}

}  // namespace wick
