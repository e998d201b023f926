// The record of imports: the strict reader takes any bytes; what it accepts
// names spec paths only, and is written back in a form that reads back to
// the same record.
#include "workcopy/import_record.h"

#include "checks/spec_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = wick::parse_import_record(wick::fuzz::input_text(data, size));
  if (!record) return 0;
  for (const auto& [path, file] : *record) {
    FUZZ_CHECK(wick::is_valid_spec_path(path));
    FUZZ_CHECK(file.digest.size() == 64 && file.source.input.starts_with('/'));
    FUZZ_CHECK(!file.origins.empty());
    for (const std::string& origin : file.origins) FUZZ_CHECK(origin.starts_with('/'));
  }
  const std::string written = wick::import_record_text(*record);
  auto again = wick::parse_import_record(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *record);
  return 0;
}
