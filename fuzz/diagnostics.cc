// Diagnostics in server replies: any JSON value is read or refused with an
// error value, never an exception, and the lenient reading drops nothing.
#include "api/diagnostic_list.h"
#include "api/diagnostic_reader.h"
#include "core/json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = wick::parse_json(wick::fuzz::input_text(data, size));
  if (!value) return 0;
  (void)wick::deserialize_diagnostic(*value);
  if (auto list = wick::deserialize_diagnostics(*value)) {
    FUZZ_CHECK(value->is_array() && list->size() == value->size());
  }
  // The lenient reading loses nothing: each element is read or kept aside.
  const wick::DiagnosticList lenient = wick::parse_diagnostics(*value);
  const std::size_t elements = value->is_array() ? value->size() : (value->is_null() ? 0 : 1);
  FUZZ_CHECK(lenient.read.size() + lenient.unreadable.size() == elements);
  return 0;
}
