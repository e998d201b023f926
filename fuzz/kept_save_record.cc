// The record of kept saves: the strict reader takes any bytes; what it
// accepts names spec paths and kept files beside them, without control
// characters, and is written back in a form that reads back to the same
// record.
#include "workcopy/kept_save_record.h"

#include "checks/spec_file.h"
#include "core/unicode.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = wick::parse_kept_save_record(wick::fuzz::input_text(data, size));
  if (!record) return 0;
  for (const wick::RecordedKeptSave& entry : *record) {
    FUZZ_CHECK(wick::is_valid_spec_path(entry.save.path));
    FUZZ_CHECK(entry.save.kept_as.find("/../") == std::string::npos && !entry.save.kept_as.starts_with("../"));
    // Printed by status and diff: no control character reaches them.
    for (char32_t c : wick::decode_utf8(entry.save.kept_as)) FUZZ_CHECK(!wick::is_control_character(c));
  }
  const std::string written = wick::kept_save_record_text(*record);
  auto again = wick::parse_kept_save_record(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *record);
  return 0;
}
