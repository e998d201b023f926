// Glob patterns: an accepted pattern is kept as written, and compiling it
// again gives the same tokens.
#include "core/glob.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  if (auto glob = wick::compile_glob(text)) {
    FUZZ_CHECK(glob->pattern == text);
    auto again = wick::compile_glob(glob->pattern);
    FUZZ_CHECK(again.ok() && *again == *glob);
  }
  return 0;
}
