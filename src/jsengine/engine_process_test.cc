/*
 * Asks for the engine from eight threads at once, then once more, and expects a yes each time.
 */
#include "jsengine/engine_process.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(EngineProcess, StartsOnceWhicheverThreadAsksFirst) {
  std::vector<std::thread> threads;
  // Elements of char, because vector<bool> packs its bits and threads writing neighbours would
  // race.
  std::vector<char> ready(8, 0);
  for (std::size_t i = 0; i < ready.size(); ++i) threads.emplace_back([&, i] { ready[i] = engine_process_ready(); });
  for (auto& t : threads) t.join();
  for (char r : ready) EXPECT_TRUE(r);
  EXPECT_TRUE(engine_process_ready());
}

}  // namespace
}  // namespace wick
