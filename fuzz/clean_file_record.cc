// The record of unchanged files: the reader takes any bytes, and what it
// accepts is written back to the same text, which reads back to the same
// record. Each input is read twice: as it is, which tries the checksum's
// check, and with the checksum line of the whole input appended, so that
// mutated entries get past the checksum to the parser behind it.
#include "workcopy/clean_file_record.h"

#include <string>

#include "fuzz_check.h"

namespace {

void check_round_trip(std::string_view text) {
  auto record = wick::parse_clean_file_record(text);
  if (!record) return;
  const std::string written = wick::clean_file_record_text(*record);
  FUZZ_CHECK(written == text);
  auto again = wick::parse_clean_file_record(written);
  FUZZ_CHECK(again && *again == *record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  check_round_trip(text);
  check_round_trip(std::string(text) + wick::clean_file_record_sum_line(text));
  return 0;
}
