// WebAssembly modules as the plug-in host reads and rewrites them before the
// engine sees them: reading never crashes, and a rewritten module can be
// read again.
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "plugin/wasm_fuel.h"
#include "plugin/wasm_module_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  const bool readable = wick::read_wasm_module_info(bytes).ok();
  // The cap reads only the memory section; the engine judges the rest.
  if (auto capped = wick::cap_memory_maximum(bytes, 16); capped && readable) {
    FUZZ_CHECK(wick::read_wasm_module_info(*capped).ok());
  }
  if (readable) {
    if (auto fueled = wick::instrument_fuel(bytes, 1000)) {
      FUZZ_CHECK(wick::read_wasm_module_info(*fueled).ok());
    }
  }
  return 0;
}
