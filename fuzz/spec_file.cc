// Spec files checked from end to end (path, TOML, document, the rules of
// each kind): the first line of the input is the path, the rest the text.
// A refusal has findings with messages; an accepted file's canonical text
// is accepted again as the same document and written as the same bytes.
#include "checks/spec_file.h"

#include <string>
#include <variant>

#include "core/json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = wick::fuzz::input_text(data, size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string_view path = input.substr(0, newline);
  const std::string_view text = input.substr(newline + 1);

  auto once = wick::load_spec_file(path, text);
  if (const auto* findings = std::get_if<std::vector<wick::Diagnostic>>(&once)) {
    FUZZ_CHECK(!findings->empty());
    for (const wick::Diagnostic& finding : *findings) FUZZ_CHECK(!finding.message.empty());
    return 0;
  }
  const wick::SpecFile& file = std::get<wick::SpecFile>(once);
  auto twice = wick::load_spec_file(path, file.text);
  const auto* again = std::get_if<wick::SpecFile>(&twice);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(wick::document_to_value(again->document) == wick::document_to_value(file.document));
  FUZZ_CHECK(again->text == file.text);
  return 0;
}
