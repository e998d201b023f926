// The pending change-set creation: the reader takes any bytes; a key it
// accepts is fit for a request header, and what it accepts is written back
// in a form that reads back to the same record.
#include "workcopy/pending_submit.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pending = wick::parse_pending_submit(wick::fuzz::input_text(data, size));
  if (!pending) return 0;
  for (char c : pending->idempotency_key) FUZZ_CHECK(c > ' ' && c < 0x7f);
  auto again = wick::parse_pending_submit(wick::pending_submit_text(*pending));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *pending);
  return 0;
}
