// MIB modules: the tolerant reader takes any text, lists its objects in
// OID order, and the Telegraf options written for them are TOML that reads.
// Line ends are line ends whatever their form: the text with every line feed
// made a carriage return gives the same objects. Read from a view without
// descriptions, as for the table, the objects are the same but for those.
#include <algorithm>
#include <span>
#include <string>
#include <variant>

#include "core/json.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "mib/mib_object.h"
#include "mib/mib_reader.h"
#include "mib/telegraf_snmp.h"
#include "spec/toml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The command reads files as UTF-8 with bad bytes replaced, and so does this.
  const std::string text = wick::lossy_utf8(wick::fuzz::input_text(data, size));
  const wick::MibSource sources[] = {{"fuzz.mib", text}};
  const wick::MibParseResult result = wick::parse_mib_modules(sources);
  FUZZ_CHECK(std::is_sorted(result.objects.begin(), result.objects.end(), wick::compare_mib_objects));
  const wick::MibSourceView views[] = {{"fuzz.mib", text}};
  const wick::MibParseResult plain = wick::parse_mib_modules(views, wick::MibDescriptions::kDropped);
  FUZZ_CHECK(plain.objects.size() == result.objects.size());
  FUZZ_CHECK(plain.unresolved.size() == result.unresolved.size());
  for (std::size_t i = 0; i < result.objects.size(); ++i) {
    FUZZ_CHECK(plain.objects[i].name == result.objects[i].name);
    FUZZ_CHECK(plain.objects[i].oid == result.objects[i].oid);
    FUZZ_CHECK(plain.objects[i].index == result.objects[i].index);
    FUZZ_CHECK(!plain.objects[i].description);
  }
  std::string cr_text(text);
  std::replace(cr_text.begin(), cr_text.end(), '\n', '\r');
  const wick::MibSource cr_sources[] = {{"fuzz.mib", std::move(cr_text)}};
  const wick::MibParseResult cr_result = wick::parse_mib_modules(cr_sources);
  FUZZ_CHECK(cr_result.objects.size() == result.objects.size());
  for (std::size_t i = 0; i < result.objects.size(); ++i) {
    FUZZ_CHECK(cr_result.objects[i].name == result.objects[i].name);
    FUZZ_CHECK(cr_result.objects[i].oid == result.objects[i].oid);
    FUZZ_CHECK(cr_result.objects[i].kind == result.objects[i].kind);
  }
  // A few objects spread over the list keep each run short. The instance
  // key, any text on the command line, is the input's first line, cut short
  // at a character boundary: a command line holds no broken character.
  std::size_t cut = std::min<std::size_t>(text.find('\n'), 64);
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  const std::string instance = text.substr(0, cut);
  const std::size_t count = result.objects.size();
  for (std::size_t i = 0; i < count; i += std::max<std::size_t>(1, count / 3)) {
    auto written = wick::write_telegraf_snmp(result, {std::string(result.objects[i].name)}, instance);
    const auto* text = std::get_if<std::string>(&written);
    FUZZ_CHECK(text != nullptr);
    if (text->size() < wick::kSpecTextLimit) FUZZ_CHECK(wick::read_spec_toml(*text).ok());
  }
  return 0;
}
