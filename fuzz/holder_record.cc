// The record of the process that holds a working copy: the reader takes
// any bytes; what it accepts names a positive process id, and a boot id and
// host name of printable characters, and is written back in a form that
// reads back to the same record.
#include "workcopy/holder_record.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<wick::ProcessIdentity> holder = wick::parse_holder(wick::fuzz::input_text(data, size));
  if (!holder) return 0;
  FUZZ_CHECK(holder->pid > 0);
  for (unsigned char c : holder->boot) FUZZ_CHECK(c > 0x20 && c < 0x7f);
  for (unsigned char c : holder->host) FUZZ_CHECK(c > 0x20 && c < 0x7f);
  const std::optional<wick::ProcessIdentity> again = wick::parse_holder(wick::holder_text(*holder));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *holder);
  return 0;
}
