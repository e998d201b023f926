// Names from a run's or a try's evidence items: whatever the reply holds,
// every file name is one plain component, so nothing lands outside the
// chosen directory.
#include <string>

#include "commands/journey/evidence.h"
#include "core/json.h"
#include "core/path_file_name.h"
#include "fuzz_check.h"

namespace {

void check_plain(const std::string& name) {
  FUZZ_CHECK(!name.empty());
  FUZZ_CHECK(name.find('/') == std::string::npos);
  FUZZ_CHECK(name != "." && name != "..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  // The text as a part or kind name, and as a whole reply.
  if (auto name = wick::path_file_name(text)) check_plain(*name);
  check_plain(wick::evidence_file_name(0, wick::Json{{"kind", std::string(text)}}));
  auto reply = wick::parse_json(text);
  if (!reply) return 0;
  const wick::Json& items = wick::member_or_null(*reply, "evidence");
  if (!items.is_array()) return 0;
  for (const wick::Json& item : items) {
    check_plain(wick::evidence_file_name(wick::evidence_index(item), item));
  }
  return 0;
}
