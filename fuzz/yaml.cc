// The importers' YAML reader, with each loader's typing: any text is read
// into a value or refused with a message, never a crash, an exception or
// unbounded work (aliases and nesting are bounded). Every key and
// string of a value is UTF-8, and an object written as TOML reads back.
#include <vector>

#include "core/json.h"
#include "fuzz_check.h"
#include "imported_text_checks.h"
#include "importers/imported_layer.h"
#include "importers/toml_form.h"
#include "importers/yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (wick::YamlTypes types : {wick::YamlTypes::core, wick::YamlTypes::beats, wick::YamlTypes::puppet}) {
    std::vector<wick::YamlNote> notes;
    auto value = wick::read_yaml(wick::fuzz::input_text(data, size), types, &notes);
    if (!value) FUZZ_CHECK(!value.error().to_string().empty());
    for (const wick::YamlNote& note : notes) FUZZ_CHECK(note.text.starts_with("line "));
    if (!value) continue;
    FUZZ_CHECK(wick::fuzz::all_text_utf8(*value));
    if (!value->is_object()) continue;
    auto written = wick::json_to_toml_text(wick::strip_nulls(*value));
    if (written) wick::fuzz::check_layer_text(*written);
  }
  return 0;
}
