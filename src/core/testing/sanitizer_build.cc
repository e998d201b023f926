#include "core/testing/sanitizer_build.h"

// Defined by the AddressSanitizer runtime when the program is linked with
// it; the test code itself is compiled once for both builds, uninstrumented.
extern "C" void __asan_init() __attribute__((weak));

namespace wick {

bool sanitizer_build() { return &__asan_init != nullptr; }

}  // namespace wick
