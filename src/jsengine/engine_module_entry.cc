// The entry of wickctl-engine.so: the table of what the module offers.
#include "engine/engine_module.h"
#include "jsengine/script_compile_js.h"
#include "jsengine/wasm_runtime.h"
#include "plugin/wasm_engine.h"

namespace wick {
namespace {

constexpr EngineModule kEngineModule{
    jsengine::compile_journey_script, jsengine::wasm_ready,
    jsengine::thread_context,         jsengine::interrupt,
    jsengine::compile_wasm,           jsengine::compile_wasm_serialised,
    jsengine::load_wasm_serialised,   jsengine::wasm_engine_build_id,
    jsengine::run_wasm_start,
};

}  // namespace
}  // namespace wick

extern "C" __attribute__((visibility("default"))) const wick::EngineModule* wick_engine_module() {
  return &wick::kEngineModule;
}
