#include "workcopy/working_copy_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/fd_closer.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/process_identity.h"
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

// The name a record whose process is gone is moved to as it is taken
// over: a temporary file of the record's, which the removal of what
// killed writers left in `.glimmerwick` removes (update_leftovers.h).
std::filesystem::path aside_path(const std::filesystem::path& path) {
  static std::atomic<unsigned> taken_over{0};
  const long long unique = (this_process().pid % 100000000) * 10000 + taken_over.fetch_add(1) % 10000;
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%012lld.tmp", unique);
  return path.parent_path() / ("." + path.filename().string() + tail);
}

// Takes the record `seen`, whose process is gone, out of the way: moved
// aside in one step, so that of two commands taking it over at once one
// moves it; one that moved another's new record instead puts it back.
// Putting it back replaces a record a third command made in that moment,
// and the two then both hold: three commands starting at once, through
// views whose locks do not see each other, over a record left by a killed
// one, are the only way there.
void take_over(FileSystem& fs, const std::filesystem::path& path, const std::string& seen) {
  const std::filesystem::path aside = aside_path(path);
  if (fs.rename(path, aside, RenameMode::Replacing) != 0) return;
  const Result<std::string> moved = read_regular_file(aside, fs);
  if (moved && *moved == seen) {
    fs.unlink(aside);
    return;
  }
  fs.rename(aside, path, RenameMode::Replacing);
}

enum class Recorded { Taken, Busy, Unreadable };

// Makes this process the holder recorded for the working copy at `root`,
// waiting until `deadline` for a running holder to let go; one that is
// gone is taken over.
Result<Recorded> take_record(FileSystem& fs, const std::filesystem::path& root, Clock::time_point deadline) {
  const std::filesystem::path path = holder_file_path(root);
  for (int round = 0;; ++round) {
    const int made = create_record(fs, path);
    if (made == 0) return Recorded::Taken;
    if (made != EEXIST) return writing_error(system_error(made), path);
    const Result<std::string> text = read_regular_file(path, fs);
    const std::optional<ProcessIdentity> holder = text ? parse_holder(*text) : std::nullopt;
    if (holder && !is_running(*holder)) {
      take_over(fs, path, *text);
      if (round < kMostQuickRounds) continue;
    } else if (!exists_no_follow(path, fs) && round < kMostQuickRounds) {
      continue;
    }
    // A record being written reads as none for a moment.
    if (Clock::now() >= deadline) return holder ? Recorded::Busy : Recorded::Unreadable;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The failure of a writer that found the record taken.
Error busy(Recorded found, const std::filesystem::path& root) {
  if (found != Recorded::Unreadable) return Error(kWorkingCopyBusy);
  return Error(std::string(kWorkingCopyBusy) + "\n" + holder_file_path(root).string() +
               " names no process: wickctl keeps there which process is changing the working copy, and a command "
               "killed as it began may have left it empty.\nIf no wickctl command is running on this working copy, "
               "remove it: the next command makes it again.");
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

bool WorkingCopyLock::make_exclusive(std::chrono::milliseconds wait) {
  if (!flock_.valid()) return false;
  if (holds_record_) return true;
  const Clock::time_point deadline = Clock::now() + wait;
  if (!flock_.make_exclusive(wait)) return false;
  const Result<Recorded> recorded = take_record(*fs_, root_, deadline);
  if (recorded && *recorded == Recorded::Taken) {
    holds_record_ = true;
    return true;
  }
  flock_.release();
  return false;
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
  WICK_ASSIGN(const Recorded recorded, take_record(fs, root, deadline));
  if (recorded != Recorded::Taken) return busy(recorded, root);
  held.holds_record_ = true;
  return held;
}

}  // namespace wick
