// One Vector configuration file: the first byte chooses YAML, JSON or TOML;
// the rest is read and converted into a layer or refused with one error.
#include "fuzz_check.h"
#include "importers/import_types.h"
#include "importers/vector/vector_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kNames[] = {"vector.yaml", "vector.json", "vector.toml"};
  const char* name = kNames[data[0] % 3];
  auto table = wick::read_vector_config_file(name, wick::fuzz::input_text(data + 1, size - 1));
  if (!table) {
    FUZZ_CHECK(table.error().cause<wick::ParseError>() != nullptr);
    return 0;
  }
  FUZZ_CHECK(table->is_object());
  auto layer = wick::convert_vector_components(name, *table, wick::ImportOptions{});
  if (layer) FUZZ_CHECK(!layer->content.empty());
  return 0;
}
