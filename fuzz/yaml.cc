// The importers' YAML reader: any text is read into a value or refused with
// a message, never a crash, an exception or unbounded work (aliases and
// nesting are bounded).
#include "fuzz_check.h"
#include "core/json.h"
#include "importers/yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = wick::read_yaml(wick::fuzz::input_text(data, size));
  if (!value) FUZZ_CHECK(!value.error().to_string().empty());
  return 0;
}
