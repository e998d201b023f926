#include "plugin/plugin_runtime.h"

#include <chrono>
#include <filesystem>
#include <fstream>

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

TEST(PluginRuntime, EpochAdvancesAndDestructionIsPrompt) {
  auto runtime = testing::make_runtime();
  const std::uint64_t start = runtime->engine().epoch();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GE(runtime->engine().epoch(), start + 3);

  const auto before = std::chrono::steady_clock::now();
  runtime.reset();
  // One tick is 10 ms; the margin is for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
}

}  // namespace
}  // namespace wick
