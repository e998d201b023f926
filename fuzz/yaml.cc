// The importers' YAML reader, with each loader's typing: any text is read
// into a value or refused with a message, never a crash, an exception or
// unbounded work (aliases, nesting and mending are bounded).
#include <vector>

#include "core/json.h"
#include "fuzz_check.h"
#include "importers/yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (wick::YamlTypes types : {wick::YamlTypes::core, wick::YamlTypes::beats, wick::YamlTypes::puppet}) {
    std::vector<wick::YamlNote> notes;
    auto value = wick::read_yaml(wick::fuzz::input_text(data, size), types, &notes);
    if (!value) FUZZ_CHECK(!value.error().to_string().empty());
    for (const wick::YamlNote& note : notes) FUZZ_CHECK(note.text.starts_with("line "));
  }
  return 0;
}
