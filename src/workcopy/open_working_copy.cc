/*
 * Finds a working copy from a starting directory upwards, locks it, completes what an interrupted
 * writer left, and hands it out together with its lock. A checkout into a directory that may not
 * exist yet takes its lock by a second way, which also remembers the directories it made. Both
 * ways settle only while they hold the lock, through the same helper. The order of look, lock,
 * settle and read again matters, because what was read before the lock may be out of date.
 */
#include "workcopy/open_working_copy.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/working_copy_lock.h"

namespace wick {
namespace {

bool is_directory_no_follow(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  return fs.lstat(path, st) == 0 && S_ISDIR(st.st_mode);
}

// Settles the working copy at `root` when it needs it; a reader's shared
// lock becomes exclusive for that, and a reader that cannot take it stops
// saying what stopped it, as a writer does.
Status settle_if_needed(const std::filesystem::path& root, WorkingCopyLock& lock, const SettledSink& settled,
                        std::chrono::milliseconds wait, FileSystem& fs) {
  if (!needs_settling(root, fs)) return {};
  // Settling changes files, so the lock must be exclusive before it starts. A lock that is not
  // valid has nothing to convert and is passed over.
  if (lock.valid()) WICK_TRY(lock.make_exclusive(wait));
  WICK_ASSIGN(const SettledUpdates done, settle_working_copy(root, fs));
  // The sink may be empty, and it hears nothing when settling had nothing to tell.
  if (!done.empty() && settled) settled(root, done);
  return {};
}

}  // namespace

bool has_marker_directory(const std::filesystem::path& dir, FileSystem& fs) {
  return is_directory_no_follow(dir / kMarkerDir, fs);
}

Result<std::optional<OpenedWorkingCopy>> open_working_copy_if_any(const std::filesystem::path& start,
                                                                  WorkingCopyAccess access, const SettledSink& settled,
                                                                  FileSystem& fs, std::chrono::milliseconds wait) {
  const LockKind kind = access == WorkingCopyAccess::Read ? LockKind::Shared : LockKind::Exclusive;
  for (std::optional<std::filesystem::path> candidate = start; candidate; candidate = lexical_parent(*candidate)) {
    WICK_ASSIGN(std::optional<WorkingCopy> unlocked, read_working_copy_at(*candidate, fs));
    // This first look takes no lock, so directories on the way up that are no working copy get no
    // lock taken in them. One without a readable base is still entered when its marker directory
    // holds something to settle.
    if (!unlocked && !(has_marker_directory(*candidate, fs) && needs_settling(*candidate, fs))) continue;
    WICK_ASSIGN(WorkingCopyLock lock, lock_working_copy(*candidate, kind, fs, wait));
    WICK_TRY(settle_if_needed(*candidate, lock, settled, wait, fs));
    // Read again under the lock: a writer may have finished meanwhile.
    WICK_ASSIGN(std::optional<WorkingCopy> wc, read_working_copy_at(*candidate, fs));
    // Nothing here after settling means the killed checkout left no working copy, and the loop
    // goes on with the parent.
    if (wc) return std::optional<OpenedWorkingCopy>(OpenedWorkingCopy{std::move(*wc), std::move(lock)});
  }
  return std::optional<OpenedWorkingCopy>();
}

Result<OpenedWorkingCopy> open_working_copy(const std::filesystem::path& start, WorkingCopyAccess access,
                                            const SettledSink& settled, FileSystem& fs,
                                            std::chrono::milliseconds wait) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(start, access, settled, fs, wait));
  if (!opened) return not_in_a_working_copy();
  return std::move(*opened);
}

CheckoutTargetLock::CheckoutTargetLock(std::filesystem::path dir, WorkingCopyLock lock,
                                       std::vector<std::filesystem::path> made, FileSystem& fs)
    : dir_(std::move(dir)), fs_(&fs), lock_(std::move(lock)), made_(std::move(made)) {}

CheckoutTargetLock::CheckoutTargetLock(CheckoutTargetLock&& other) noexcept
    : dir_(std::move(other.dir_)), fs_(other.fs_), lock_(std::move(other.lock_)), made_(std::move(other.made_)) {
  // The destructor removes what made_ lists, so the object moved from must list nothing, or it
  // would take away directories the new holder still uses.
  other.made_.clear();
}

CheckoutTargetLock::~CheckoutTargetLock() {
  // With no directory made here there is nothing to undo, and a lock file in a marker directory
  // that was there before stays.
  if (made_.empty() || !lock_.valid()) return;
  struct stat st;
  // base.json exists, so the checkout took place and its directories are kept.
  if (fs_->lstat(base_info_path(dir_), st) == 0) return;
  // Still holding the lock, so whoever waits for it finds the file gone and
  // locks a new one.
  lock_.release_record();
  fs_->unlink(lock_file_path(dir_));
  // Deepest first, since a directory can go only once it is empty. The first failure ends the
  // loop, as the parents then still hold something.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if (fs_->remove_directory(*it) != 0) break;
  }
}

Result<CheckoutTargetLock> lock_checkout_target(const std::filesystem::path& dir, const SettledSink& settled,
                                                FileSystem& fs, std::chrono::milliseconds wait) {
  const std::filesystem::path marker = dir / kMarkerDir;
  std::vector<std::filesystem::path> made;
  // Collects the missing directories up to the first path that exists, before any is made. For
  // "new/deep" with neither there, made becomes new, new/deep, new/deep/.glimmerwick.
  for (std::optional<std::filesystem::path> at = marker; at && !at->empty(); at = lexical_parent(*at)) {
    struct stat st;
    if (fs.lstat(*at, st) == 0) break;
    made.insert(made.begin(), *at);
  }
  // Must come before the directories and the lock file are made, or they could be made through a
  // link, outside `dir`.
  WICK_TRY(refuse_links_to_lock(dir, fs));
  WICK_TRY(make_directories(marker, fs));
  WICK_ASSIGN(WorkingCopyLock lock, lock_working_copy(dir, LockKind::Exclusive, fs, wait));
  // Takes over the lock and the list before settling, so that a failure to settle also removes the
  // directories made.
  CheckoutTargetLock held(dir, std::move(lock), std::move(made), fs);
  WICK_TRY(settle_if_needed(dir, held.lock_, settled, wait, fs));
  return held;
}

}  // namespace wick
