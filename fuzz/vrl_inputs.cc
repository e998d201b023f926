// The local inputs of `vector-vrl`: any text is read as an event file or an
// enrichment table without a crash; a table's rows are objects; each event
// is the compact text of its value read as a tree, and events read back as
// JSON lines give the same events.
#include "commands/vector_vrl/vrl_inputs.h"

#include <string>
#include <variant>

#include "core/json.h"
#include "core/json_text.h"
#include "fuzz_check.h"
#include "plugin/json_record_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  if (auto events = wick::read_event_file("ev.json", text)) {
    std::string lines;
    for (const std::string& event : *events) {
      auto value = wick::read_json_document(event);
      FUZZ_CHECK(value.ok() && wick::to_json_compact(*value) == event);
      lines += event + "\n";
    }
    auto again = wick::read_event_file("ev.json", lines);
    FUZZ_CHECK(again.ok());
    // One line holding an array reads as that array's elements.
    if (events->size() != 1 || (*events)[0].front() != '[') FUZZ_CHECK(*again == *events);
  }
  auto table = wick::read_enrichment_table(text);
  if (auto* rows = std::get_if<std::vector<wick::Json>>(&table)) {
    for (const wick::Json& row : *rows) FUZZ_CHECK(row.is_object());
  } else {
    FUZZ_CHECK(!std::get<std::string>(table).empty());
  }
  return 0;
}
