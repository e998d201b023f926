// The JavaScript and WebAssembly engine (SpiderMonkey, with the ICU copy it
// brings) lives in the module wickctl-engine.so beside the program. It is
// loaded when a command first compiles or runs a plug-in or checks a journey
// script, so that every other command starts without it.
//
// The table speaks the types of the plug-in host and the journey check; it
// only names them here. Program and module are built together from the same
// sources, so the table passes this program's own types.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

class CompiledWasm;
class WasiContext;
struct WasiFunction;
struct SerialisedWasm;
struct WasmRunOutcome;
struct WasmHostMemory;
struct ScriptError;

// What the module offers. The engine-independent parts stay in the program
// and are handed in: the WASI host functions, and the reader of a line
// number from an exception's stack text.
struct EngineModule {
  // The compile failure of a journey script, or nullopt when it compiles:
  // see compile_journey_script.
  std::optional<ScriptError> (*compile_script)(std::string_view script,
                                               std::optional<std::uint32_t> (*stack_line)(std::string_view));

  // The WebAssembly engine of the plug-in host: see plugin/wasm_engine.h.
  // True when the engine started for the plug-in host.
  bool (*wasm_ready)();
  // The engine context of the calling thread (made on first use), as the
  // handle that `interrupt` takes; null when the engine cannot start.
  void* (*thread_context)();
  // Asks the run on that context to check its deadline.
  void (*interrupt)(void* context);
  Result<std::shared_ptr<const CompiledWasm>> (*compile)(std::span<const std::uint8_t> bytes);
  // Bytes whose sections are cut short are compiled by `compile` instead.
  Result<SerialisedWasm> (*compile_serialised)(std::span<const std::uint8_t> bytes);
  Result<std::shared_ptr<const CompiledWasm>> (*load_serialised)(std::span<const std::uint8_t> encoding);
  std::string (*build_id)();
  // Runs `_start` on the calling thread's context; `expired` is set by the
  // epoch thread once the run's deadline passed.
  WasmRunOutcome (*run_start)(const CompiledWasm& module, WasiContext& wasi, std::span<const WasiFunction> functions,
                              const WasmHostMemory& memory, const std::atomic<bool>& expired,
                              const std::optional<std::string>& start_problem, bool fuel_metered);
};

inline constexpr const char* kEngineModuleFile = "wickctl-engine.so";
inline constexpr const char* kEngineModuleEntry = "wick_engine_module";

// The module's table, loaded on the first call. Error:
// "the JavaScript engine is not available: cannot load {path}: {reason}".
Result<const EngineModule*> engine_module();

}  // namespace wick
