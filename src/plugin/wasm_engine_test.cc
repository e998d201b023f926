#include "plugin/wasm_engine.h"

#include <gtest/gtest.h>

#include "plugin/plugin_runtime.h"
#include "plugin/testing/fixtures.h"
#include "plugin/wasi.h"

namespace wick {
namespace {

// The epoch can pass a run's deadline before the run is registered or while
// its instance is still being created (a limit of one tick on a loaded
// machine); the run must still stop, not wait for a tick that never asks
// again.
TEST(WasmEngine, DeadlinePassedBeforeTheRunStartsStopsIt) {
  auto runtime = testing::make_runtime();
  ASSERT_NE(runtime, nullptr);
  auto module = compile_wasm(testing::fixture_module("loop"));
  ASSERT_TRUE(module.ok()) << module.error().to_string();
  WasiContext wasi("", 1024, EpochDuration{}, [](std::chrono::nanoseconds) { return true; });
  WasmEngine& engine = runtime->engine();
  const WasmRunOutcome outcome = run_wasm_start(engine, **module, wasi, engine.epoch(), std::nullopt, false);
  EXPECT_EQ(outcome.end, WasmRunEnd::Interrupted) << outcome.failure;
}

// Bytes cut short inside the code section: the streaming compilation would
// wait for the rest for ever; the engine's refusal comes back instead.
TEST(WasmEngine, ATruncatedModuleIsRefusedNotAwaited) {
  std::vector<std::uint8_t> bytes = testing::fixture_module("line_protocol_parser");
  bytes.resize(bytes.size() / 2);
  auto compiled = compile_wasm_serialised(bytes);
  ASSERT_FALSE(compiled.ok());
  EXPECT_TRUE(compiled.error().to_string().starts_with("CompileError: at offset "))
      << compiled.error().to_string();
  auto whole = compile_wasm_serialised(testing::fixture_module("line_protocol_parser"));
  EXPECT_TRUE(whole.ok()) << whole.error().to_string();
}

}  // namespace
}  // namespace wick
