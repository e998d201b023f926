// The inputs of the remap tool command: enrichment tables (a JSON array of
// objects, else comma-separated text with a header line) and event files
// (one JSON value, else JSON lines). The first byte chooses which. Rows are
// objects, and what was read from UTF-8 text goes into the request's JSON
// text without an exception.
#include "commands/plugin/vector_vrl.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/unicode.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = wick::fuzz::input_text(data + 1, size - 1);
  // The command reads these files as UTF-8 text and refuses other bytes.
  const bool utf8 = wick::is_valid_utf8(text);
  if (data[0] % 2 == 0) {
    auto table = wick::read_enrichment_table(text);
    if (const auto* message = std::get_if<std::string>(&table)) {
      FUZZ_CHECK(!message->empty());
      return 0;
    }
    for (const wick::Json& row : std::get<std::vector<wick::Json>>(table)) {
      FUZZ_CHECK(row.is_object());
      if (utf8) (void)wick::to_json_compact(row);
    }
    return 0;
  }
  auto events = wick::read_event_file("events.json", text);
  if (!events) {
    FUZZ_CHECK(!events.error().to_string().empty());
    return 0;
  }
  if (utf8) {
    for (const wick::Json& event : *events) (void)wick::to_json_compact(event);
  }
  return 0;
}
