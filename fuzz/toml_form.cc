// The importers' TOML: any text is read into a JSON value or refused with a
// parse error; a value that was read is written as TOML text that reads back
// to the same value (dates and times included), or is refused for a key
// the writer cannot quote.
#include "importers/toml_form.h"

#include "core/json.h"
#include "core/json_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = wick::read_toml_input("in.toml", wick::fuzz::input_text(data, size));
  if (!value) {
    FUZZ_CHECK(value.error().cause<wick::ImportParseError>() != nullptr);
    return 0;
  }
  auto text = wick::json_to_toml_text(*value);
  if (!text) {
    // Keys the writer cannot quote are refused rather than written wrong.
    FUZZ_CHECK(text.error().to_string().find("cannot be written") != std::string::npos);
    return 0;
  }
  auto again = wick::read_toml_input("out.toml", *text);
  FUZZ_CHECK(again.ok());
  // Compared as JSON text, where a NaN equals itself.
  FUZZ_CHECK(wick::to_json_compact(*again) == wick::to_json_compact(*value));
  return 0;
}
