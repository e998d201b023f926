#include "plugin/plugin_run.h"

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "plugin/plugin_error.h"
#include "plugin/plugin_limits.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

using testing::fixture_module;
using testing::make_runtime;
using Kind = PluginError::Kind;

constexpr UtcTime kNoon{1714564800, 0};  // 2024-05-01T12:00:00Z

Result<std::string> run(PluginRuntime& runtime, const std::string& module, const std::string& request,
                        UtcTime time = kNoon) {
  const auto bytes = fixture_module(module);
  return run_module_output(runtime, ModuleRef::bytes(bytes), request, time);
}

PluginError failure(const Result<std::string>& r) {
  return testing::plugin_failure(r).value_or(PluginError::compile("not the expected failure"));
}

TEST(PluginRun, AnswersFromStandardOutput) {
  auto runtime = make_runtime();
  struct Case {
    const char* name;
    std::string request;
    std::string output;
  } cases[] = {
      {"return from _start", "echo {\"abi\":1}", "{\"abi\":1}"},
      {"exit status 0 counts as success", "exit0 {\"abi\":1}", "{\"abi\":1}"},
      {"nothing printed", "echo", ""},
  };
  for (const Case& c : cases) {
    auto out = run(*runtime, "behave", c.request);
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.error().to_string();
    EXPECT_EQ(*out, c.output) << c.name;
  }
}

TEST(PluginRun, NonZeroExitCarriesStandardError) {
  auto runtime = make_runtime();
  const PluginError e = failure(run(*runtime, "behave", "fail line 7"));
  EXPECT_EQ(e.kind(), Kind::Exit);
  EXPECT_EQ(e.code(), 3);
  EXPECT_EQ(e.stderr_output(), "cannot parse: line 7\n");
  EXPECT_EQ(e.message(), "the module exited with code 3: cannot parse: line 7\n");
}

TEST(PluginRun, PipesNeverHoldMoreThanTheirCapacity) {
  PluginLimits limits;
  limits.stdout_bytes = 1000;
  auto runtime = make_runtime(limits);
  auto out = run(*runtime, "behave", "stdout-flood 50000");
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  EXPECT_EQ(out->size(), 1000u);

  const PluginError e = failure(run(*runtime, "behave", "stderr-flood 200000"));
  EXPECT_EQ(e.kind(), Kind::Exit);
  EXPECT_EQ(e.stderr_output().size(), 65'536u);
}

TEST(PluginRun, TrapsCarryTheMessageAndStandardError) {
  PluginLimits limits;
  limits.memory_bytes = 1 << 20;  // 16 pages
  auto runtime = make_runtime(limits);
  struct Case {
    const char* module;
    const char* request;
    const char* message_part;
    const char* stderr_output;
  } cases[] = {
      {"trap", "", "unreachable", "partial output\n"},
      {"behave", "trap", "unreachable", "about to trap\n"},
      {"big_memory", "", "memory minimum size of 17 pages exceeds memory limits", ""},
      {"no_start", "", "failed to find function export `_start`", ""},
      {"typed_start", "", "`_start`", ""},
      {"five_tables", "", "table count too high", ""},
  };
  for (const Case& c : cases) {
    const PluginError e = failure(run(*runtime, c.module, c.request));
    EXPECT_EQ(e.kind(), Kind::Trap) << c.module << ": " << e.message();
    EXPECT_NE(e.text().find(c.message_part), std::string::npos) << c.module << ": " << e.text();
    EXPECT_EQ(e.stderr_output(), c.stderr_output) << c.module;
    EXPECT_EQ(e.message(), "the module trapped: " + e.text() + "; stderr: " + c.stderr_output);
  }
}

// A module's start function runs while it is instantiated; an exit or the
// deadline reached there ends the run as it would inside `_start`.
TEST(PluginRun, StartFunctionOutcomesAreClassifiedLikeRuns) {
  PluginLimits limits;
  limits.time_limit = std::chrono::milliseconds(300);
  auto runtime = make_runtime(limits);
  struct Case {
    const char* module;
    Kind kind;
    const char* message;
  } cases[] = {
      {"start_exit", Kind::Exit, "the module exited with code 4: "},
      {"start_loop", Kind::Timeout, "the module ran longer than 300ms"},
  };
  for (const Case& c : cases) {
    const PluginError e = failure(run(*runtime, c.module, ""));
    EXPECT_EQ(e.kind(), c.kind) << c.module << ": " << e.message();
    EXPECT_EQ(e.message(), c.message) << c.module;
  }
}

TEST(PluginRun, ModulesTheSandboxCannotServe) {
  auto runtime = make_runtime();
  struct Case {
    const char* module;
    Kind kind;
    const char* part;
  } cases[] = {
      {"unknown_import", Kind::Instantiate, "`env::open_socket`"},
      {"mistyped_import", Kind::Instantiate, "`wasi_snapshot_preview1::fd_write`"},
  };
  for (const Case& c : cases) {
    const PluginError e = failure(run(*runtime, c.module, ""));
    EXPECT_EQ(e.kind(), c.kind) << c.module << ": " << e.message();
    EXPECT_NE(e.message().find(c.part), std::string::npos) << e.message();
    EXPECT_TRUE(e.message().starts_with("instantiating the module: ")) << e.message();
  }
  const std::vector<std::uint8_t> not_wasm = {'n', 'o', 't', ' ', 'w', 'a', 's', 'm'};
  auto out = run_module_output(*runtime, ModuleRef::bytes(not_wasm), "", kNoon);
  const PluginError e = failure(out);
  EXPECT_EQ(e.kind(), Kind::Compile);
  EXPECT_TRUE(e.message().starts_with("compiling the module: ")) << e.message();
}

TEST(PluginRun, PointersOutsideMemoryAreRefusedNotFollowed) {
  auto runtime = make_runtime();
  const PluginError e = failure(run(*runtime, "bad_pointer", ""));
  EXPECT_EQ(e.kind(), Kind::Exit);
  EXPECT_EQ(e.code(), 21);  // FAULT, handed back to the module, which exits with it
}

TEST(PluginRun, RequestSizeLimit) {
  auto runtime = make_runtime();
  const std::size_t limit = runtime->limits().request_bytes;
  ASSERT_EQ(limit, 33'554'432u);
  std::string request = "size ";
  request.resize(limit, 'x');
  auto out = run(*runtime, "behave", request);
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  EXPECT_EQ(*out, "{\"abi\":1,\"bytes\":33554432}");

  // One byte more is refused before the module is even looked at: these
  // bytes would not compile.
  request.push_back('x');
  const std::vector<std::uint8_t> not_wasm = {1, 2, 3};
  const PluginError e = failure(run_module_output(*runtime, ModuleRef::bytes(not_wasm), request, kNoon));
  EXPECT_EQ(e.kind(), Kind::InvalidRequest);
  EXPECT_EQ(e.message(), "invalid request: request larger than 33554432 bytes");
}

// An endless loop is stopped by the time limit, set short here, and the
// error names that limit. The epoch that stops it advances every 10 ms and
// only ever late, so the run lasts at least its limit less one tick: the
// limit stopped it, not an early end. How much longer it took is the
// machine's business.
TEST(PluginRun, EndlessLoopStopsAtTheTimeLimit) {
  PluginLimits limits;
  limits.time_limit = std::chrono::milliseconds(300);
  auto runtime = make_runtime(limits);
  const auto start = std::chrono::steady_clock::now();
  const PluginError e = failure(run(*runtime, "loop", ""));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.kind(), Kind::Timeout);
  EXPECT_EQ(e.message(), "the module ran longer than 300ms");
  EXPECT_EQ(e.stderr_output(), "");
  EXPECT_GE(elapsed, limits.time_limit - std::chrono::milliseconds(10));

  // The runtime stays usable after a time-out.
  EXPECT_TRUE(run(*runtime, "behave", "echo ok").ok());
}

// The commands run their modules with a limit of five seconds.
TEST(PluginRun, TheCommandsLimitIsFiveSeconds) {
  const PluginLimits limits = command_plugin_limits("/nowhere");
  EXPECT_EQ(limits.time_limit, std::chrono::seconds(5));
  EXPECT_EQ(PluginError::timeout(limits.time_limit).message(), "the module ran longer than 5s");
}

// A module asleep for an hour, far past the test's own time limit, ends at
// its deadline: were the sleep not cut short there, the test would stop at
// that limit instead.
TEST(PluginRun, SleepingRunsEndAtTheDeadline) {
  PluginLimits limits;
  limits.time_limit = std::chrono::milliseconds(300);
  auto runtime = make_runtime(limits);

  auto out = run(*runtime, "behave", "sleep 20");
  ASSERT_TRUE(out.ok()) << out.error().to_string();

  const PluginError e = failure(run(*runtime, "behave", "sleep 3600000"));
  EXPECT_EQ(e.kind(), Kind::Timeout);
  EXPECT_EQ(e.message(), "the module ran longer than 300ms");

  // The runtime stays usable after a time-out.
  EXPECT_TRUE(run(*runtime, "behave", "echo ok").ok());
}

TEST(PluginRun, SandboxClockRandomAndEnvironment) {
  auto runtime = make_runtime();
  auto first = run(*runtime, "behave", "sandbox", UtcTime{1714564800, 250'000'000});
  ASSERT_TRUE(first.ok()) << first.error().to_string();
  // 32 fixed bytes, then the sequence again from its start.
  EXPECT_EQ(*first,
            "{\"abi\":1,\"clock_s\":1714564800,\"clock_ns\":250000000,\"random\":"
            "\"676c696d6d65727769636b2d73616e649e3779b97f4a7c15f39cc0605cedc834676c696d6d657277\","
            "\"env\":0}");
  auto second = run(*runtime, "behave", "sandbox", UtcTime{1714564800, 250'000'000});
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, *first);

  auto before_1970 = run(*runtime, "behave", "sandbox", UtcTime{-86400 * 365, 5});
  ASSERT_TRUE(before_1970.ok());
  EXPECT_NE(before_1970->find("\"clock_s\":0,\"clock_ns\":0,"), std::string::npos) << *before_1970;
}

TEST(PluginRun, MemoryGrowsToTheLimitAndNoFurther) {
  auto runtime = make_runtime();  // 512 MiB: 8192 pages
  auto out = run(*runtime, "behave", "grow 8192");
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  EXPECT_NE(out->find("\"past\":-1,\"pages\":8192}"), std::string::npos) << *out;
  EXPECT_EQ(out->find("\"to_limit\":-1"), std::string::npos) << *out;
}

TEST(PluginRun, FuelBudgetsEndRunsThatExceedThem) {
  struct Case {
    const char* name;
    const char* module;
    std::uint64_t fuel;
    std::optional<Kind> failure;  // none: the run succeeds
  } cases[] = {
      // One unit per function entry and loop iteration: 1001 for this loop.
      {"budget above the need", "count_loop", 1001, std::nullopt},
      {"budget below the need", "count_loop", 1000, Kind::OutOfFuel},
      {"endless loop", "loop", 100'000, Kind::OutOfFuel},
      {"other traps stay traps", "trap", 100'000, Kind::Trap},
      {"a C program", "behave", 10'000'000, std::nullopt},
  };
  for (const Case& c : cases) {
    PluginLimits limits;
    limits.fuel = c.fuel;
    auto runtime = make_runtime(limits);
    // Every run starts with the whole budget.
    for (int round = 0; round < 2; ++round) {
      auto out = run(*runtime, c.module, "echo {}");
      if (!c.failure) {
        EXPECT_TRUE(out.ok()) << c.name << ": " << out.error().to_string();
        continue;
      }
      const PluginError e = failure(out);
      EXPECT_EQ(e.kind(), *c.failure) << c.name << ": " << e.message();
      if (e.kind() == Kind::OutOfFuel) {
        EXPECT_EQ(e.message(), "the module ran out of fuel");
      }
    }
  }
}

}  // namespace
}  // namespace wick
