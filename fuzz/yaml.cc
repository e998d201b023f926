// The importers' YAML reader, with one loader's typing, as an import reads a
// file with one: the input's length modulo 3 chooses Vector's, the Beats' or
// Puppet's. Any text is read into a value or refused with a message, never a
// crash, an exception or unbounded work (aliases and nesting are bounded).
// Every key and string of a value is UTF-8. An object then goes where every
// importer's values go, to the layer writer: written, it reads back as a
// spec file; what no spec file can hold (an infinity, a text past the size
// limit once written out) is refused with a message, as the importers
// refuse it.
#include <string>
#include <vector>

#include "core/json.h"
#include "fuzz_check.h"
#include "imported_text_checks.h"
#include "importers/imported_layer.h"
#include "importers/yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr wick::YamlTypes kLoaders[] = {wick::YamlTypes::core, wick::YamlTypes::beats,
                                                 wick::YamlTypes::puppet};
  std::vector<wick::YamlNote> notes;
  auto value = wick::read_yaml(wick::fuzz::input_text(data, size), kLoaders[size % 3], &notes);
  for (const wick::YamlNote& note : notes) FUZZ_CHECK(note.text.starts_with("line "));
  if (!value) {
    FUZZ_CHECK(!value.error().to_string().empty());
    return 0;
  }
  FUZZ_CHECK(wick::fuzz::all_text_utf8(*value));
  if (!value->is_object()) return 0;
  std::vector<std::string> layer_notes;
  auto written = wick::render_imported_file("layer.toml", std::move(*value), layer_notes);
  if (!written) {
    FUZZ_CHECK(!written.error().to_string().empty());
    return 0;
  }
  wick::fuzz::check_layer_text(written->content);
  return 0;
}
