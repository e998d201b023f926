// What plug-ins write on standard output: any bytes are read into a
// response or refused with an error value, never an exception.
#include "plugin/telegraf_parser.h"
#include "plugin/vrl_program.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  (void)wick::read_raw_response(text);
  (void)wick::read_vrl_raw(text);
  (void)wick::read_vrl_response(text);
  return 0;
}
