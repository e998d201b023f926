// The record of unchanged files: the reader takes any bytes, and what it
// accepts is written back to the same text, which reads back to the same
// record.
#include "workcopy/clean_file_record.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  auto record = wick::parse_clean_file_record(text);
  if (!record) return 0;
  const std::string written = wick::clean_file_record_text(*record);
  FUZZ_CHECK(written == text);
  auto again = wick::parse_clean_file_record(written);
  FUZZ_CHECK(again && *again == *record);
  return 0;
}
