#include "api/https_module.h"

#include "core/loaded_module.h"

// Test programs link the module's code in; the program itself does not, and
// loads the module instead.
extern "C" const wick::HttpsModule* wick_https_module() __attribute__((weak));

namespace wick {

Result<const HttpsModule*> https_module() {
  static const Result<const HttpsModule*> loaded = []() -> Result<const HttpsModule*> {
    if (wick_https_module) return wick_https_module();
    auto entry = load_module_symbol(kHttpsModuleFile, kHttpsModuleEntry);
    if (!entry) return std::move(entry).error().context("the HTTPS client is not available");
    return reinterpret_cast<const HttpsModule* (*)()>(*entry)();
  }();
  return loaded;
}

}  // namespace wick
