#include "workcopy/working_copy_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/fd_closer.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/process_identity.h"
#include "core/sha256.h"
#include "workcopy/blocked_copy_advice.h"
#include "workcopy/file_access.h"
#include "workcopy/holder_record.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{10};
// Rounds of finding the record gone or taken over at once before the
// wait counts them: far more than commands starting together make.
constexpr int kMostQuickRounds = 100;
// The hexadecimal digits of a claim's name: a temporary file's twelve.
constexpr std::size_t kClaimDigitsLength = 12;

// A lock that cannot be taken because something else lies in the lock
// file's place stops every command: what to do about it follows the reason.
Error lock_failed(Error reason, const std::filesystem::path& path, FileSystem& fs) {
  Error failed = std::move(reason).context("locking " + path.string());
  struct stat st;
  if (fs.lstat(path, st) != 0 || !S_ISDIR(st.st_mode)) return failed;
  return Error(std::move(failed).to_string() +
               "\nwickctl locks this file, which holds nothing, so that commands on the working copy take turns; a "
               "directory in its place stops every one of them.\nInspect it, and remove it once it holds nothing you "
               "need: the next command makes the file again.");
}

bool is_link(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  return fs.lstat(path, st) == 0 && S_ISLNK(st.st_mode);
}

// Makes the record of this process where none is: 0, or the error of the
// create (EEXIST where a record is).
int create_record(FileSystem& fs, const std::filesystem::path& path) {
  int fd = -1;
  if (const int error = fs.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644, fd); error != 0) return error;
  const FdCloser closer{fd};
  if (write_all_fd(fd, holder_text(this_process()))) return 0;
  const int error = errno;
  fs.unlink(path);
  return error == 0 ? EIO : error;
}

// The process the record at `path` names, its text read into `text`;
// none where it cannot be read or names no process (a record being
// written reads as none for a moment).
std::optional<ProcessIdentity> recorded_holder(FileSystem& fs, const std::filesystem::path& path, std::string& text) {
  Result<std::string> read = read_regular_file(path, fs);
  if (!read) return std::nullopt;
  text = std::move(*read);
  return parse_holder(text);
}

// The claim on the record at `path` that reads `text`: the file a command
// makes, where none is, to be the one that removes that record, named
// after both, beside the holder's record. A name no other record's claim
// takes, and a temporary file of the record's, which the removal of what
// killed writers left in `.glimmerwick` removes (update_leftovers.h):
// once the record is gone, no claim on it guards anything.
std::filesystem::path claim_path(const std::filesystem::path& path, const std::string& text) {
  const std::string digest = sha256_hex(path.filename().string() + "\n" + text).substr(0, kClaimDigitsLength);
  return path.parent_path() /
         ("." + std::filesystem::path(kHolderRelative).filename().string() + "." + digest + ".tmp");
}

// What a command found that keeps it from the working copy, or Taken.
struct Found {
  enum { Taken, Busy, Unreadable, OutOfSight } found = Taken;
  // The record or claim that names no process, or whose process this
  // command cannot look at.
  std::filesystem::path path{};
  // That process, for OutOfSight.
  ProcessIdentity holder{};
};

// What the record at `path`, naming `holder` (none where it names no
// process), stops a command with while it stays.
Found found_at(const std::filesystem::path& path, const std::optional<ProcessIdentity>& holder) {
  if (!holder) return Found{Found::Unreadable, path};
  if (look_at_process(*holder) == ProcessSeen::OutOfSight) return Found{Found::OutOfSight, path, *holder};
  return Found{Found::Busy, path};
}

// Removes the record at `path`, which read `seen` naming a process that
// is gone, unless it reads otherwise now; Taken when the record may have
// changed, to be looked at again. Only the command holding the claim on
// it removes it, and only while it reads as seen: its process being gone,
// nothing but such a command changes it, and a record made in its place
// reads otherwise. The record never leaves its place empty but for good:
// moved aside to be read and put back, a third command could make its
// record in that moment, which the put-back then replaced, and two
// commands both held. A claim whose own process is gone is taken over the
// same way, by a claim on it; a record a gone process left, once removed,
// is never seen again, so a claim that outlives its record guards
// nothing. A claim whose process this command cannot look at is waited
// for as a record is.
Result<Found> take_over(FileSystem& fs, const std::filesystem::path& path, const std::string& seen) {
  const std::filesystem::path claim = claim_path(path, seen);
  const int made = create_record(fs, claim);
  if (made == 0) {
    const Result<std::string> now = read_regular_file(path, fs);
    if (now && *now == seen) fs.unlink(path);
    fs.unlink(claim);
    return Found{};
  }
  if (made != EEXIST) return writing_error(system_error(made), claim);
  std::string text;
  const std::optional<ProcessIdentity> claimant = recorded_holder(fs, claim, text);
  if (claimant && look_at_process(*claimant) == ProcessSeen::Gone) return take_over(fs, claim, text);
  // A claim being written reads as none for a moment.
  if (!claimant && !exists_no_follow(claim, fs)) return Found{};
  return found_at(claim, claimant);
}

// Makes this process the holder recorded for the working copy at `root`,
// waiting until `deadline` for a running holder to let go; one that is
// gone is taken over. One this command cannot look at is never taken for
// gone: it is waited for as a running one.
Result<Found> take_record(FileSystem& fs, const std::filesystem::path& root, Clock::time_point deadline) {
  const std::filesystem::path path = holder_file_path(root);
  for (int round = 0;; ++round) {
    const int made = create_record(fs, path);
    if (made == 0) return Found{};
    if (made != EEXIST) return writing_error(system_error(made), path);
    std::string text;
    const std::optional<ProcessIdentity> holder = recorded_holder(fs, path, text);
    const bool gone = holder && look_at_process(*holder) == ProcessSeen::Gone;
    Found waited_for = gone ? Found{Found::Busy, path} : found_at(path, holder);
    if (gone) {
      WICK_ASSIGN(waited_for, take_over(fs, path, text));
      if (waited_for.found == Found::Taken && round < kMostQuickRounds) continue;
      // Taken over again and again: counted as a wait.
      if (waited_for.found == Found::Taken) waited_for = Found{Found::Busy, path};
    } else if (!exists_no_follow(path, fs) && round < kMostQuickRounds) {
      continue;
    }
    // A record being written reads as none for a moment.
    if (Clock::now() >= deadline) return waited_for;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The failure of a writer that found the record taken.
Error busy(const Found& found, const std::filesystem::path& root) {
  const bool holder = found.path == holder_file_path(root);
  switch (found.found) {
    case Found::Unreadable:
      return Error(std::string(kWorkingCopyBusy) + "\n" + found.path.string() +
                   " names no process: wickctl keeps there " +
                   (holder ? "which process is changing the working copy"
                           : "which process is taking over from a command that is gone") +
                   ", and a command killed as it began may have left it empty.\nIf no wickctl command is running on "
                   "this working copy, remove it: the next command makes it again.");
    case Found::OutOfSight:
      return Error(std::string(kWorkingCopyBusy) + "\n" + found.path.string() + " names " +
                   holder_description(found.holder) +
                   (holder ? ", which holds the working copy" : ", which is taking over from a command that is gone") +
                   "; this command cannot look at it: it runs in another PID namespace (a container, or the host "
                   "beside one) or on another boot (another machine sharing the working copy, or this one before it "
                   "started again).\nOnce that process has ended, remove " +
                   found.path.string() + ": the next command takes the working copy" +
                   (holder ? ", and completes what that one left half done." : "."));
    default:
      return Error(kWorkingCopyBusy);
  }
}

// A record this command could not make stops it: what stops it, and what
// to mend.
Error unrecordable(Error reason) {
  const std::string_view mend = what_to_mend(reason);
  return Error(std::move(reason).to_string() +
               "\nwickctl records there which process changes the working copy, before it changes anything or "
               "completes an update left half done; it cannot: mend what stopped it" +
               std::string(mend) + ", then run the command again.");
}

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& root) { return root / kLockRelative; }

std::filesystem::path holder_file_path(const std::filesystem::path& root) { return root / kHolderRelative; }

WorkingCopyLock::WorkingCopyLock(WorkingCopyLock&& other) noexcept
    : root_(std::move(other.root_)),
      fs_(other.fs_),
      flock_(std::move(other.flock_)),
      holds_record_(std::exchange(other.holds_record_, false)) {}

WorkingCopyLock& WorkingCopyLock::operator=(WorkingCopyLock&& other) noexcept {
  if (this != &other) {
    release();
    root_ = std::move(other.root_);
    fs_ = other.fs_;
    flock_ = std::move(other.flock_);
    holds_record_ = std::exchange(other.holds_record_, false);
  }
  return *this;
}

WorkingCopyLock::~WorkingCopyLock() { release(); }

void WorkingCopyLock::release_record() {
  if (holds_record_) fs_->unlink(holder_file_path(root_));
  holds_record_ = false;
}

void WorkingCopyLock::release() {
  release_record();
  flock_.release();
}

Status WorkingCopyLock::make_exclusive(std::chrono::milliseconds wait) {
  if (!flock_.valid()) return Error(kWorkingCopyBusy);
  if (holds_record_) return {};
  const Clock::time_point deadline = Clock::now() + wait;
  if (!flock_.make_exclusive(wait)) return Error(kWorkingCopyBusy);
  Status taken = hold_record(deadline);
  if (!taken) flock_.release();
  return taken;
}

Status WorkingCopyLock::hold_record(std::chrono::steady_clock::time_point deadline) {
  Result<Found> found = take_record(*fs_, root_, deadline);
  if (!found) return unrecordable(std::move(found).error());
  if (found->found != Found::Taken) return busy(*found, root_);
  holds_record_ = true;
  return {};
}

Status refuse_links_to_lock(const std::filesystem::path& root, FileSystem& fs) {
  Status refused = refuse_links_below(root, kLockRelative, fs);
  if (refused) return refused;
  const std::filesystem::path marker = root / kMarkerDir;
  std::string advice;
  if (is_link(marker, fs)) {
    advice =
        "\nwickctl keeps the working copy's record in this directory and follows no symbolic link there, so that "
        "nothing it writes for the working copy lands outside it; a link in its place stops every command.\nInspect "
        "where it leads, and put the directory itself in the link's place: move it there, or pull into a new "
        "directory with `wickctl spec pull DIR` and copy your changes there.";
  } else if (is_link(lock_file_path(root), fs)) {
    advice =
        "\nwickctl locks this file, which holds nothing, so that commands on the working copy take turns; a "
        "symbolic link in its place stops every one of them.\nInspect it, and remove the link: the next command "
        "makes the file again.";
  }
  return Error(std::move(refused).error().to_string() + advice);
}

Result<WorkingCopyLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, FileSystem& fs,
                                          std::chrono::milliseconds wait) {
  // A lock file is made where the path leads: never through a planted link.
  WICK_TRY(refuse_links_to_lock(root, fs));
  const Clock::time_point deadline = Clock::now() + wait;
  const std::filesystem::path path = lock_file_path(root);
  Result<std::optional<FileLock>> lock = fs.lock(path, kind, wait, kind == LockKind::Shared);
  if (!lock) return lock_failed(std::move(lock).error(), path, fs);
  if (!*lock) return Error(kWorkingCopyBusy);
  WorkingCopyLock held(root, fs, std::move(**lock));
  if (kind == LockKind::Shared) return held;
  WICK_TRY(held.hold_record(deadline));
  return held;
}

}  // namespace wick
