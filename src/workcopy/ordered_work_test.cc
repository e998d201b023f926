#include "workcopy/ordered_work.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"

namespace wick {
namespace {

// Uneven preparation times, so that helpers finish out of order.
void uneven_pause(std::size_t i) {
  if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 3)));
}

// Every item is consumed once, in order, after its own preparation, and no
// item is prepared into a slot whose item is not yet consumed.
TEST(OrderedWorkTest, ConsumesInOrderWhatWasPreparedForIt) {
  struct Case {
    const char* name;
    std::size_t count;
    std::size_t window;
  };
  const Case cases[] = {
      {"none", 0, 4},
      {"one", 1, 4},
      {"too few for helpers", 7, 2},
      {"a window of one", 50, 1},
      {"many in a small window", 300, 3},
      {"many in a wide window", 300, 16},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> slots(c.window, SIZE_MAX);
    std::atomic<std::size_t> ahead{0}, most_ahead{0};
    std::vector<std::size_t> consumed;
    const Status status = prepare_and_consume_in_order(
        c.count, c.window,
        [&](std::size_t i) {
          uneven_pause(i);
          slots[i % c.window] = i;
          const std::size_t now = ++ahead;
          for (std::size_t most = most_ahead; now > most && !most_ahead.compare_exchange_weak(most, now);) {
          }
        },
        [&](std::size_t i) -> Status {
          EXPECT_EQ(slots[i % c.window], i) << c.name;
          --ahead;
          consumed.push_back(i);
          return {};
        });
    ASSERT_TRUE(status.ok()) << c.name;
    ASSERT_EQ(consumed.size(), c.count) << c.name;
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(consumed[i], i) << c.name;
    EXPECT_LE(most_ahead.load(), c.window) << c.name;
  }
}

// The first failure of a consume is returned; nothing is consumed after it,
// and nothing beyond its window is prepared.
TEST(OrderedWorkTest, TheFirstFailureEndsTheWork) {
  constexpr std::size_t kCount = 200, kFailing = 40, kWindow = 8;
  std::atomic<std::size_t> last_prepared{0};
  std::vector<std::size_t> consumed;
  const Status status = prepare_and_consume_in_order(
      kCount, kWindow,
      [&](std::size_t i) {
        uneven_pause(i);
        for (std::size_t last = last_prepared; i > last && !last_prepared.compare_exchange_weak(last, i);) {
        }
      },
      [&](std::size_t i) -> Status {
        consumed.push_back(i);
        if (i >= kFailing) return Error("stopped at " + std::to_string(i));
        return {};
      });
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().to_string(), "stopped at 40");
  EXPECT_EQ(consumed.size(), kFailing + 1);
  EXPECT_LT(last_prepared.load(), kFailing + kWindow);
}

}  // namespace
}  // namespace wick
