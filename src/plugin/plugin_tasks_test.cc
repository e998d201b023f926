/*
 * Runs both task bodies over one compiled-module directory: a parse that succeeds and leaves its
 * files there, then a program run that must come back as a plug-in error.
 */
#include "plugin/plugin_tasks.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "plugin/plugin_error.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

TEST(PluginTasks, RunOnceAndKeepTheCompiledFile) {
  // The count of two entries below holds only because the directory starts out fresh and nothing
  // but this task has written to it.
  const std::filesystem::path dir = std::filesystem::path(testing::fresh_temp_dir("cache")) / "wasm" / "compiled";
  TelegrafParseRequest request;
  request.parser = "json";
  request.samples = {{"a.json", ""}};
  request.default_time = "2024-05-01T12:00:00Z";
  auto response = telegraf_parse_task(dir, testing::fixture_module("telegraf_parser"), request);
  ASSERT_TRUE(response.ok()) << response.error().to_string();
  EXPECT_EQ(response->results.at(0).sample, "a.json");
  // The compiled file, and the key it is signed with.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "key"));

  // The error text inside this program is expected back unchanged as the failure's text, with the
  // kind Rejected.
  VrlRequest vrl;
  vrl.program = R"({"error":"no such function"})";
  auto failed = vrl_run_task(dir, testing::fixture_module("vrl_answer"), vrl);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().to_string(), "no such function");
  auto e = testing::plugin_failure(failed);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), PluginError::Kind::Rejected);
}

}  // namespace
}  // namespace wick
