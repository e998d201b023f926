// The WebAssembly engine behind the plug-in host (SpiderMonkey's, in the
// module wickctl-engine.so, loaded on first use): compiling modules, and running a module's
// `_start` with the WASI host functions under an epoch deadline.
//
// The engine is initialised once per process on first use and shut down at
// exit. Each thread that compiles or runs keeps its own engine context.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.h"
#include "plugin/wasi.h"

namespace wick {

// A compiled module, independent of any thread; shared read-only.
class CompiledWasm;

// The epoch counter and the runs waiting for it. The epoch thread advances
// it; every run registers its deadline and is interrupted once the counter
// reaches it.
class WasmEngine {
 public:
  // Initialises the process-wide engine on first use.
  static Result<std::shared_ptr<WasmEngine>> create();

  std::uint64_t epoch() const { return epoch_.load(); }
  // Adds one to the epoch and interrupts every run whose deadline it reached.
  void advance_epoch();

  struct ActiveRun;
  void add_run(ActiveRun* run);
  void remove_run(ActiveRun* run);

 private:
  WasmEngine() = default;

  std::atomic<std::uint64_t> epoch_{0};
  std::mutex runs_mutex_;
  std::vector<ActiveRun*> runs_;
};

// Validates and compiles module bytes; the error's message is the engine's.
Result<std::shared_ptr<const CompiledWasm>> compile_wasm(std::span<const std::uint8_t> bytes);

// The engine's key of its serialised form: engine version and processor
// features. A serialised module loads only under the same key.
std::string wasm_engine_build_id();

struct SerialisedWasm {
  std::shared_ptr<const CompiledWasm> module;
  // The engine's serialised form of `module`; absent when the engine gave
  // none.
  std::optional<std::vector<std::uint8_t>> encoding;
};

// Validates and compiles module bytes with the optimising tier and takes the
// engine's serialised form of the result.
Result<SerialisedWasm> compile_wasm_serialised(std::span<const std::uint8_t> bytes);

// Loads a serialised form made by compile_wasm_serialised under the same
// engine build id.
Result<std::shared_ptr<const CompiledWasm>> load_wasm_serialised(std::span<const std::uint8_t> encoding);

enum class WasmRunEnd {
  Returned,     // `_start` returned
  Exited,       // proc_exit; the code is in the WASI context
  Interrupted,  // the deadline was reached
  OutOfFuel,    // the module's fuel counter ran out
  Failed,       // instantiation or the run failed; see `failure`
};

struct WasmRunOutcome {
  WasmRunEnd end = WasmRunEnd::Returned;
  std::string failure;
};

// The memory the host makes for a run and gives the module, which imports
// it (plugin/wasm_module_info.h): the module cannot grow it past
// `maximum_pages`, whatever its code.
struct WasmHostMemory {
  std::uint64_t initial_pages = 0;
  std::uint64_t maximum_pages = 0;
};

// Instantiates `module` with the WASI functions bound to `wasi` and the
// host's memory, refusing a module that does not take it; refuses
// with `start_problem` when that is set (after instantiation), then calls
// `_start` until it ends or the epoch reaches `deadline_epoch`. A module
// prepared with a fuel counter (`fuel_metered`) that traps with its counter
// below zero ran out of fuel.
WasmRunOutcome run_wasm_start(WasmEngine& engine, const CompiledWasm& module, WasiContext& wasi,
                              const WasmHostMemory& memory, std::uint64_t deadline_epoch,
                              const std::optional<std::string>& start_problem, bool fuel_metered);

// Waits up to `d`; false when the current run's deadline cut the wait short.
bool sleep_within_deadline(std::chrono::nanoseconds d);

}  // namespace wick
