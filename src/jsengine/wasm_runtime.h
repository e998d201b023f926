// The plug-in host's WebAssembly runtime on SpiderMonkey, inside
// wickctl-engine.so; the program reaches it through the module's table
// (engine/engine_module.h), which says what each function does.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/error.h"

namespace wick {

class CompiledWasm;
class WasiContext;
struct WasiFunction;
struct SerialisedWasm;
struct WasmRunOutcome;
struct WasmHostMemory;

namespace jsengine {

bool wasm_ready();
void* thread_context();
void interrupt(void* context);
Result<std::shared_ptr<const CompiledWasm>> compile_wasm(std::span<const std::uint8_t> bytes);
Result<SerialisedWasm> compile_wasm_serialised(std::span<const std::uint8_t> bytes);
Result<std::shared_ptr<const CompiledWasm>> load_wasm_serialised(std::span<const std::uint8_t> encoding);
std::string wasm_engine_build_id();
WasmRunOutcome run_wasm_start(const CompiledWasm& module, WasiContext& wasi, std::span<const WasiFunction> functions,
                              const WasmHostMemory& memory, const std::atomic<bool>& expired,
                              const std::optional<std::string>& start_problem, bool fuel_metered);

}  // namespace jsengine
}  // namespace wick
