#include "plugin/wasm_engine.h"

#include <gtest/gtest.h>

#include "plugin/plugin_runtime.h"
#include "plugin/testing/fixtures.h"
#include "plugin/wasi.h"
#include "plugin/wasm_module_info.h"

namespace wick {
namespace {

// The epoch can pass a run's deadline before the run is registered or while
// its instance is still being created (a limit of one tick on a loaded
// machine); the run must still stop, not wait for a tick that never asks
// again.
TEST(WasmEngine, DeadlinePassedBeforeTheRunStartsStopsIt) {
  auto runtime = testing::make_runtime();
  ASSERT_NE(runtime, nullptr);
  const auto raw = testing::fixture_module("loop");
  const auto prepared = import_memory(raw);
  ASSERT_TRUE(prepared);
  auto module = compile_wasm(*prepared);
  ASSERT_TRUE(module.ok()) << module.error().to_string();
  const auto info = read_wasm_module_info(raw);
  ASSERT_TRUE(info.ok());
  const std::uint64_t pages = info->memory_min_pages.value_or(0);
  WasiContext wasi("", 1024, EpochDuration{}, [](std::chrono::nanoseconds) { return true; });
  WasmEngine& engine = runtime->engine();
  const WasmRunOutcome outcome =
      run_wasm_start(engine, **module, wasi, WasmHostMemory{pages, pages}, engine.epoch(), std::nullopt, false);
  EXPECT_EQ(outcome.end, WasmRunEnd::Interrupted) << outcome.failure;
}

// The run's memory limits are the host's, set as the module is
// instantiated: a compiled module that brings a memory of its own (one
// compiled from other bytes, from wherever it came) is refused, and one
// that takes the host's cannot grow it past the limit.
TEST(WasmEngine, TheMemoryIsTheHostsWhateverTheCompiledCode) {
  auto runtime = testing::make_runtime();
  ASSERT_NE(runtime, nullptr);
  WasmEngine& engine = runtime->engine();
  const auto raw = testing::fixture_module("behave");
  auto own = compile_wasm(raw);
  ASSERT_TRUE(own.ok()) << own.error().to_string();
  WasiContext wasi("echo x", 1024, EpochDuration{}, [](std::chrono::nanoseconds) { return true; });
  const WasmRunOutcome refused =
      run_wasm_start(engine, **own, wasi, WasmHostMemory{16, 8192}, engine.epoch() + 500, std::nullopt, false);
  EXPECT_EQ(refused.end, WasmRunEnd::Failed);
  EXPECT_EQ(refused.failure, "the compiled module does not take its memory from the host");

  const auto prepared = import_memory(raw);
  ASSERT_TRUE(prepared);
  auto hosted = compile_wasm(*prepared);
  ASSERT_TRUE(hosted.ok()) << hosted.error().to_string();
  const auto info = read_wasm_module_info(raw);
  ASSERT_TRUE(info.ok());
  WasiContext ran("echo x", 1024, EpochDuration{}, [](std::chrono::nanoseconds) { return true; });
  const WasmRunOutcome outcome = run_wasm_start(engine, **hosted, ran, WasmHostMemory{*info->memory_min_pages, 8192},
                                                engine.epoch() + 500, std::nullopt, false);
  EXPECT_EQ(outcome.end, WasmRunEnd::Returned) << outcome.failure;
  EXPECT_EQ(ran.stdout_pipe().contents(), "x");
}

// Bytes cut short inside the code section: the streaming compilation would
// wait for the rest for ever; the engine's refusal comes back instead.
TEST(WasmEngine, ATruncatedModuleIsRefusedNotAwaited) {
  std::vector<std::uint8_t> bytes = testing::fixture_module("line_protocol_parser");
  bytes.resize(bytes.size() / 2);
  auto compiled = compile_wasm_serialised(bytes);
  ASSERT_FALSE(compiled.ok());
  EXPECT_TRUE(compiled.error().to_string().starts_with("CompileError: at offset ")) << compiled.error().to_string();
  auto whole = compile_wasm_serialised(testing::fixture_module("line_protocol_parser"));
  EXPECT_TRUE(whole.ok()) << whole.error().to_string();
}

}  // namespace
}  // namespace wick
