// JSON texts: the reader never throws, and what it accepts is written by the
// one JSON writer, in both forms, as text that reads back to the same value.
#include "core/json_text.h"

#include "core/json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = wick::parse_json(wick::fuzz::input_text(data, size));
  if (!value) return 0;
  for (const std::string& text : {wick::to_json_compact(*value), wick::to_json_pretty(*value)}) {
    auto again = wick::parse_json(text);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
    FUZZ_CHECK(wick::to_json_compact(*again) == wick::to_json_compact(*value));
  }
  return 0;
}
