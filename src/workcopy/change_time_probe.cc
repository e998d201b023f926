#include "workcopy/change_time_probe.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "workcopy/file_stamp.h"

namespace wick {
namespace {

constexpr std::int64_t kNanos = 1'000'000'000;
constexpr std::int64_t kProbeDistance = std::int64_t{24} * 3600 * kNanos;
// The pauses before a change time that has not moved is looked at again:
// 5 ms, doubled each time, 1.275 s in all, which outlasts a clock's tick
// and the second of a file system that keeps whole seconds.
constexpr std::int64_t kFirstPause = 5'000'000;
constexpr int kPauses = 8;

// FAT and exFAT keep no change time on disk: the kernel makes one up from
// the modification time when it reads the file again, whatever the probe
// saw while the file stayed in memory.
constexpr unsigned long kNoChangeTimeOnDisk[] = {
    0x4d44,      // msdos, vfat
    0x2011bab0,  // exfat
};

struct timespec timespec_at(std::int64_t ns) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / kNanos - (ns % kNanos < 0 ? 1 : 0));
  ts.tv_nsec = static_cast<long>(ns - static_cast<std::int64_t>(ts.tv_sec) * kNanos);
  return ts;
}

bool set_modification_time(int fd, const ChangeTimeCalls& calls, const struct timespec& mtime) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  return calls.set_times(fd, times) == 0;
}

// Sets the modification time back from the file's, a day further each
// time, until the change time has left `was`'s or the pauses are spent,
// and gives the change time last seen; nothing when the times cannot be
// set or read.
std::optional<std::int64_t> change_time_after_changes(int fd, const ChangeTimeCalls& calls, const FileStamp& was) {
  std::int64_t pause = kFirstPause;
  for (int changes = 1;; ++changes) {
    if (!set_modification_time(fd, calls, timespec_at(was.mtime_ns - changes * kProbeDistance))) return std::nullopt;
    struct stat after;
    if (calls.stat(fd, &after) != 0) return std::nullopt;
    const std::int64_t ctime = file_stamp_of(after).ctime_ns;
    if (ctime != was.ctime_ns || changes > kPauses) return ctime;
    const struct timespec duration = timespec_at(pause);
    calls.sleep(&duration, nullptr);
    pause *= 2;
  }
}

}  // namespace

bool change_time_is_kept(int fd, const ChangeTimeCalls& calls) {
  struct statfs fs;
  if (calls.statfs(fd, &fs) != 0) return false;
  if (std::ranges::find(kNoChangeTimeOnDisk, static_cast<unsigned long>(fs.f_type)) != std::end(kNoChangeTimeOnDisk)) {
    return false;
  }
  struct stat before;
  if (calls.stat(fd, &before) != 0) return false;
  const FileStamp was = file_stamp_of(before);
  const std::optional<std::int64_t> ctime = change_time_after_changes(fd, calls, was);
  // Put back whatever was seen: the file's modification time bounds the
  // trust in what it holds.
  if (!set_modification_time(fd, calls, before.st_mtim)) return false;
  // A change time that went back with the modification time, or stayed
  // where it was however long the changes went on, tells no change.
  return ctime && *ctime > was.ctime_ns;
}

}  // namespace wick
