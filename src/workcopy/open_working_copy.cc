#include "workcopy/open_working_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/working_copy_lock.h"

namespace wick {
namespace {

bool is_directory_no_follow(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Settles the working copy at `root` when it needs it; a reader's shared
// lock becomes exclusive for that.
Status settle_if_needed(const std::filesystem::path& root, FileLock& lock, const SettledSink& settled,
                        std::chrono::milliseconds wait) {
  if (!needs_settling(root)) return {};
  if (lock.valid() && !lock.make_exclusive(wait)) return Error(kWorkingCopyBusy);
  WICK_ASSIGN(const SettledUpdates done, settle_working_copy(root, real_file_system()));
  if (!done.empty() && settled) settled(root, done);
  return {};
}

}  // namespace

bool has_marker_directory(const std::filesystem::path& dir) { return is_directory_no_follow(dir / kMarkerDir); }

Result<std::optional<OpenedWorkingCopy>> open_working_copy_if_any(const std::filesystem::path& start,
                                                                  WorkingCopyAccess access, const SettledSink& settled,
                                                                  std::chrono::milliseconds wait) {
  const LockKind kind = access == WorkingCopyAccess::Read ? LockKind::Shared : LockKind::Exclusive;
  for (std::optional<std::filesystem::path> candidate = start; candidate; candidate = lexical_parent(*candidate)) {
    WICK_ASSIGN(std::optional<WorkingCopy> unlocked, read_working_copy_at(*candidate));
    if (!unlocked && !(has_marker_directory(*candidate) && needs_settling(*candidate))) continue;
    WICK_ASSIGN(FileLock lock, lock_working_copy(*candidate, kind, wait));
    WICK_TRY(settle_if_needed(*candidate, lock, settled, wait));
    // Read again under the lock: a writer may have finished meanwhile.
    WICK_ASSIGN(std::optional<WorkingCopy> wc, read_working_copy_at(*candidate));
    if (wc) return std::optional<OpenedWorkingCopy>(OpenedWorkingCopy{std::move(*wc), std::move(lock)});
  }
  return std::optional<OpenedWorkingCopy>();
}

Result<OpenedWorkingCopy> open_working_copy(const std::filesystem::path& start, WorkingCopyAccess access,
                                            const SettledSink& settled, std::chrono::milliseconds wait) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(start, access, settled, wait));
  if (!opened) return not_in_a_working_copy();
  return std::move(*opened);
}

CheckoutTargetLock::CheckoutTargetLock(std::filesystem::path dir, FileLock lock,
                                       std::vector<std::filesystem::path> made)
    : dir_(std::move(dir)), lock_(std::move(lock)), made_(std::move(made)) {}

CheckoutTargetLock::CheckoutTargetLock(CheckoutTargetLock&& other) noexcept
    : dir_(std::move(other.dir_)), lock_(std::move(other.lock_)), made_(std::move(other.made_)) {
  other.made_.clear();
}

CheckoutTargetLock::~CheckoutTargetLock() {
  if (made_.empty() || !lock_.valid()) return;
  struct stat st;
  if (::lstat(base_info_path(dir_).c_str(), &st) == 0) return;
  // Still holding the lock, so whoever waits for it finds the file gone and
  // locks a new one.
  ::unlink(lock_file_path(dir_).c_str());
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if (::rmdir(it->c_str()) != 0) break;
  }
}

Result<CheckoutTargetLock> lock_checkout_target(const std::filesystem::path& dir, const SettledSink& settled,
                                                std::chrono::milliseconds wait) {
  const std::filesystem::path marker = dir / kMarkerDir;
  std::vector<std::filesystem::path> made;
  for (std::optional<std::filesystem::path> at = marker; at && !at->empty(); at = lexical_parent(*at)) {
    struct stat st;
    if (::lstat(at->c_str(), &st) == 0) break;
    made.insert(made.begin(), *at);
  }
  WICK_TRY(refuse_links_to_lock(dir));
  WICK_TRY(make_directories(marker));
  WICK_ASSIGN(FileLock lock, lock_working_copy(dir, LockKind::Exclusive, wait));
  CheckoutTargetLock held(dir, std::move(lock), std::move(made));
  WICK_TRY(settle_if_needed(dir, held.lock_, settled, wait));
  return held;
}

}  // namespace wick
