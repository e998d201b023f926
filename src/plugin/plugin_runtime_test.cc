#include "plugin/plugin_runtime.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/plugin_error.h"
#include "plugin/testing/fixtures.h"
#include "plugin/wasm_engine.h"

namespace wick {
namespace {

TEST(PluginRuntime, CreatesTheCacheDirectoryOrAcceptsAnExistingOne) {
  const std::filesystem::path base = testing::fresh_temp_dir("cache");
  PluginLimits limits;
  limits.module_cache_dir = base / "wasm" / "compiled";
  ASSERT_NE(testing::make_runtime(limits), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(*limits.module_cache_dir));
  EXPECT_NE(testing::make_runtime(limits), nullptr);
}

TEST(PluginRuntime, CacheDirectoryBelowAFileFails) {
  const std::filesystem::path base = testing::fresh_temp_dir("cache");
  std::ofstream(base / "plain") << "x";
  PluginLimits limits;
  limits.module_cache_dir = base / "plain" / "compiled";
  auto runtime = new_plugin_runtime(limits);
  auto e = testing::plugin_failure(runtime);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), PluginError::Kind::Cache);
  EXPECT_EQ(e->path(), *limits.module_cache_dir);
  EXPECT_EQ(e->message(), "module cache " + limits.module_cache_dir->string() + ": Not a directory (os error 20)");
}

// The threads of this process named as the epoch thread is.
int epoch_threads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "gw-wasm-epoch") ++count;
  }
  return count;
}

// How long the test waits for what takes the thread a few ticks of 10 ms,
// so that a thread that never does it fails the test, naming what it did
// not do, instead of hanging it to the suite's time limit.
constexpr std::chrono::seconds kPatience(30);

// Whether `done` turned true within kPatience, asked every 10 ms.
bool within_patience(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The epoch thread advances the epoch by itself, and a runtime going away
// stops and joins it: no thread of its name is left.
TEST(PluginRuntime, EpochAdvancesAndDestructionStopsItsThread) {
  auto runtime = testing::make_runtime();
  ASSERT_NE(runtime, nullptr);
  const WasmEngine& engine = runtime->engine();
  const std::uint64_t start = engine.epoch();
  EXPECT_TRUE(within_patience([&] { return engine.epoch() >= start + 3; }))
      << "the epoch stayed at " << engine.epoch() << " from " << start;
  EXPECT_EQ(epoch_threads(), 1);

  // Destroyed on a thread of its own, so that a join that never returns
  // fails the test; that thread is then left to the end of the process.
  auto destroyed = std::make_shared<std::promise<void>>();
  std::future<void> done = destroyed->get_future();
  std::thread([runtime = std::move(runtime), destroyed]() mutable {
    runtime.reset();
    destroyed->set_value();
  }).detach();
  ASSERT_EQ(done.wait_for(kPatience), std::future_status::ready)
      << "destroying the runtime did not return: its epoch thread runs on";
  // A joined thread may still be listed until the kernel has reaped it.
  EXPECT_TRUE(within_patience([] { return epoch_threads() == 0; })) << epoch_threads() << " epoch threads are left";
}

}  // namespace
}  // namespace wick
