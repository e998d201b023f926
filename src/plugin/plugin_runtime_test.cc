#include "plugin/plugin_runtime.h"

#include <chrono>
#include <filesystem>
#include <fstream>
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

// The epoch thread advances the epoch by itself, and a runtime going away
// stops and joins it: were the thread left running, the join would hang the
// test until its time limit.
TEST(PluginRuntime, EpochAdvancesAndDestructionStopsItsThread) {
  auto runtime = testing::make_runtime();
  const std::uint64_t start = runtime->engine().epoch();
  while (runtime->engine().epoch() < start + 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  runtime.reset();
}

}  // namespace
}  // namespace wick
