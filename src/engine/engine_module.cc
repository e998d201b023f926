#include "engine/engine_module.h"

#include "core/loaded_module.h"

// Test programs link the module's code in; the program itself does not, and
// loads the module instead.
extern "C" const wick::EngineModule* wick_engine_module() __attribute__((weak));

namespace wick {

Result<const EngineModule*> engine_module() {
  static const Result<const EngineModule*> loaded = []() -> Result<const EngineModule*> {
    if (wick_engine_module) return wick_engine_module();
    auto entry = load_module_symbol(kEngineModuleFile, kEngineModuleEntry);
    if (!entry) return std::move(entry).error().context("the JavaScript engine is not available");
    return reinterpret_cast<const EngineModule* (*)()>(*entry)();
  }();
  return loaded;
}

}  // namespace wick
