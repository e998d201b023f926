// Hiera path templates matched against data-file paths: the input is the
// template, a line feed, and the path. A match captures only text of the
// path, and never text holding a '/'.
#include "fuzz_check.h"
#include "importers/hiera/path_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = wick::fuzz::input_text(data, size);
  std::size_t split = input.find('\n');
  if (split == std::string_view::npos) return 0;
  std::string_view path = input.substr(split + 1);
  // Wildcards backtrack; real templates and paths are short.
  if (split > 64 || path.size() > 256) return 0;
  std::vector<wick::Capture> captures;
  if (wick::match_path_template(wick::parse_path_template(input.substr(0, split)), path, captures)) {
    for (const auto& capture : captures) {
      FUZZ_CHECK(!capture.second.empty());
      FUZZ_CHECK(capture.second.find('/') == std::string::npos);
      FUZZ_CHECK(path.find(capture.second) != std::string_view::npos);
    }
  }
  return 0;
}
