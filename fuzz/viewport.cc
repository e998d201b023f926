// --viewport: any text is accepted or refused with the usage error; what is
// accepted writes back as WIDTHxHEIGHT and reads back to the same object.
#include "commands/journey/viewport.h"

#include <string>

#include "core/json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  auto viewport = wick::parse_viewport(text);
  if (!viewport) {
    FUZZ_CHECK(viewport.error().to_string() == "--viewport " + std::string(text) + ": expected WIDTHxHEIGHT");
    return 0;
  }
  FUZZ_CHECK(viewport->size() == 2);
  const std::string written = std::to_string((*viewport)["width"].get<std::uint32_t>()) + "x" +
                              std::to_string((*viewport)["height"].get<std::uint32_t>());
  auto again = wick::parse_viewport(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *viewport);
  return 0;
}
