#include "workcopy/change_time_probe.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>

#include "workcopy/file_stamp.h"

namespace wick {
namespace {

constexpr std::int64_t kNanos = 1'000'000'000;
constexpr std::int64_t kProbeDistance = std::int64_t{24} * 3600 * kNanos;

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
  const std::int64_t set_back = was.mtime_ns - kProbeDistance;
  if (!set_modification_time(fd, calls, timespec_at(set_back))) return false;
  struct stat after;
  const bool read = calls.stat(fd, &after) == 0;
  // Put back whatever was seen: the file's modification time bounds the
  // trust in what it holds.
  if (!set_modification_time(fd, calls, before.st_mtim)) return false;
  if (!read) return false;
  // A change time that went back with the modification time, or lies
  // before the one the file had, tells no change.
  const FileStamp now = file_stamp_of(after);
  return now.ctime_ns != now.mtime_ns && now.ctime_ns >= was.ctime_ns;
}

}  // namespace wick
