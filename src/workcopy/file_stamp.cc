#include "workcopy/file_stamp.h"

#include <time.h>

namespace wick {
namespace {

constexpr std::int64_t kFileClockNanos = 1'000'000'000;

std::int64_t nanoseconds(const struct timespec& ts) {
  return static_cast<std::int64_t>(ts.tv_sec) * kFileClockNanos + ts.tv_nsec;
}

}  // namespace

FileStamp file_stamp_of(const struct stat& st) {
  return FileStamp{static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                   static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

std::int64_t file_clock_now_ns() {
  // File times come from the coarse clock, which may lag the fine one by a
  // tick: the fine one could read later than a file written after it.
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  return nanoseconds(ts);
}

}  // namespace wick
