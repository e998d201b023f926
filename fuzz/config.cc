// The configuration file: any text is read or refused with an error value,
// and a configuration that was read is written as text that reads back to
// the same configuration.
#include "cli/config.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto config = wick::parse_config(wick::fuzz::input_text(data, size));
  if (!config) return 0;
  auto text = wick::config_text(*config);
  if (!text) return 0;  // a path that is no UTF-8 cannot be written
  auto again = wick::parse_config(*text);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *config);
  return 0;
}
