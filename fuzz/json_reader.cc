// The quick JSON reader against the full one: what the quick reader reads,
// the full reader reads to the same value, to the type of every number and
// the sign of every zero. (What it gives up goes to the full reader, so
// giving up is never wrong.) A text refused for its nesting alone is one
// the readers refuse.
#include "core/json_reader.h"

#include "core/json.h"
#include "core/json_refusal.h"
#include "core/testing/same_json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  const auto quick = wick::read_json_quickly(text);
  const auto full = wick::read_json_fully(text);
  if (wick::json_depth_refusal(text)) FUZZ_CHECK(!full.has_value());
  if (!quick) return 0;
  FUZZ_CHECK(full.has_value());
  FUZZ_CHECK(wick::same_json(*quick, *full));
  return 0;
}
