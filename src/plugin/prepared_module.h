// A compiled module whose imports are resolved against the WASI functions,
// ready to be instantiated into a fresh sandbox; shared read-only between
// the runtime's module map and the runs that use it.
#pragma once

#include <memory>

#include "plugin/wasm_module_info.h"

namespace wick {

class CompiledWasm;

struct PreparedModule {
  std::shared_ptr<const CompiledWasm> compiled;
  // What the run checks while instantiating (memory, tables, `_start`).
  WasmModuleInfo info;
};

}  // namespace wick
