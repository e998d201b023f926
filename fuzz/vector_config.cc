// One Vector configuration file: the first byte chooses YAML, JSON or TOML;
// the rest is read and converted into a layer or refused with one error.
// Every key and string read is UTF-8, and the written layer reads back.
#include "core/unicode.h"
#include "fuzz_check.h"
#include "imported_text_checks.h"
#include "importers/import_types.h"
#include "importers/vector/vector_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kNames[] = {"vector.yaml", "vector.json", "vector.toml"};
  const char* name = kNames[data[0] % 3];
  auto table = wick::read_vector_config_file(name, wick::fuzz::input_text(data + 1, size - 1));
  if (!table) {
    FUZZ_CHECK(table.error().cause<wick::ImportParseError>() != nullptr);
    return 0;
  }
  FUZZ_CHECK(table->is_object());
  FUZZ_CHECK(wick::fuzz::all_text_utf8(*table));
  auto layer = wick::convert_vector_components(name, *table, wick::ImportOptions{});
  if (!layer) return 0;
  FUZZ_CHECK(!layer->content.empty());
  wick::fuzz::check_layer_text(layer->content);
  for (const std::string& warning : layer->warnings) FUZZ_CHECK(wick::is_valid_utf8(warning));
  return 0;
}
