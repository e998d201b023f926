/*
 * Polls the file clock until it is in the first half of a later second.
 */
#include "workcopy/testing/next_second.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "workcopy/file_stamp.h"

namespace wick::testing {

void wait_for_next_second() {
  constexpr std::int64_t kSecond = 1'000'000'000;
  struct timespec fine;
  ::clock_gettime(CLOCK_REALTIME, &fine);
  // Fine clock at 12.001 s, file clock at 11.998 s: now is 12, so the wait lasts until 13.
  const std::int64_t now = std::max<std::int64_t>(fine.tv_sec, file_clock_now_ns() / kSecond);
  while (file_clock_now_ns() / kSecond <= now || file_clock_now_ns() % kSecond > kSecond / 2) ::usleep(5000);
}

}  // namespace wick::testing
