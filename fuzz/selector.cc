// Label selectors in both written forms: whatever the short form accepts
// survives the trip through the object form, and so does whatever the
// object form accepts.
#include "core/selector.h"

#include "core/json.h"
#include "core/json_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  if (auto selector = wick::parse_label_selector(text)) {
    auto again = wick::label_selector_from_table(wick::label_selector_to_json(*selector));
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(*again == *selector);
  }
  if (auto json = wick::parse_json(text)) {
    if (auto selector = wick::label_selector_from_table(*json)) {
      auto written = wick::parse_json(wick::to_json_compact(wick::label_selector_to_json(*selector)));
      FUZZ_CHECK(written.has_value());
      auto again = wick::label_selector_from_table(*written);
      FUZZ_CHECK(again.ok());
      FUZZ_CHECK(*again == *selector);
    }
  }
  return 0;
}
