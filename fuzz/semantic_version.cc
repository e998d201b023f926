// Semantic versions and version requirements: an accepted version is
// written back as exactly the text it was read from.
#include "spec/semantic_version.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  if (auto version = wick::parse_semantic_version(text)) {
    FUZZ_CHECK(wick::to_string(*version) == text);
  }
  (void)wick::parse_version_requirement(text);
  return 0;
}
