// The journey script check on any text: it never throws or crashes, and
// every message is one non-empty line.
#include "journey/script_check.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& message : wick::check_journey_script(wick::fuzz::input_text(data, size))) {
    FUZZ_CHECK(!message.empty());
    FUZZ_CHECK(message.find('\n') == std::string::npos);
  }
  return 0;
}
