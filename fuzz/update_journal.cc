// The working-copy update journal: the strict reader takes any bytes; what
// it accepts names spec paths and a staging directory only, says what its
// own targets held by their digests, and is written back in a form that
// reads back to the same record.
#include "workcopy/update_journal.h"

#include <algorithm>

#include "checks/spec_file.h"
#include "core/sha256.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto journal = wick::parse_update_journal(wick::fuzz::input_text(data, size));
  if (!journal) return 0;
  FUZZ_CHECK(journal->stage.starts_with(".stage-") && journal->stage.find('/') == std::string::npos);
  for (const auto* list : {&journal->write, &journal->remove}) {
    for (const std::string& path : *list) FUZZ_CHECK(wick::is_valid_spec_path(path));
  }
  for (const auto& [path, content] : journal->expected) {
    const auto& write = journal->write;
    const auto& remove = journal->remove;
    FUZZ_CHECK(std::find(write.begin(), write.end(), path) != write.end() ||
               std::find(remove.begin(), remove.end(), path) != remove.end());
    FUZZ_CHECK(!content.sha256 || wick::is_sha256_hex(*content.sha256));
  }
  const std::string written = wick::update_journal_text(*journal);
  auto again = wick::parse_update_journal(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *journal);
  return 0;
}
