// The line that stands for an HTML error page: whatever the page holds, it
// is one line (no line end, tab or other white space but the blank), within
// its bound, and cut at a character boundary, so a page of valid UTF-8
// gives a line of valid UTF-8.
#include "api/html_page_line.h"

#include <string>

#include "core/text.h"
#include "core/unicode.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  (void)wick::is_html_page({{"content-type", std::string(text.substr(0, 40))}}, text);
  const std::string line = wick::html_page_line(text);
  FUZZ_CHECK(line.size() <= wick::kHtmlPageLineLimit);
  for (char c : line) FUZZ_CHECK(c == ' ' || !wick::is_ascii_space(c));
  FUZZ_CHECK(line.empty() || (line.front() != ' ' && line.back() != ' '));
  if (wick::is_valid_utf8(text)) FUZZ_CHECK(wick::is_valid_utf8(line));
  return 0;
}
