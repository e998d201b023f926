// Whether the test runs in the sanitizer build, whose programs run several
// times slower under the address checks. The test code is compiled once for
// both builds, so this is known only when it runs.
#pragma once

namespace wick {

bool sanitizer_build();

}  // namespace wick
