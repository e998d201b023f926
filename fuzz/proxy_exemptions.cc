// The exemptions of the no_proxy variable for a host: the input's first
// line is the host, the rest the list. Whatever they hold, the list is
// read without fault, "*" alone exempts every host, a host exempts itself
// (but for an IPv4 address, which the library never reads as a name), and
// patterns separated by a comma or a blank are read alike.
#include "https/proxy_exemptions.h"

#include <string>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  const std::size_t line_end = text.find('\n');
  const std::string_view host = text.substr(0, line_end);
  const std::string_view exemptions = line_end == std::string_view::npos ? "" : text.substr(line_end + 1);
  const bool exempt = wick::proxy_exempts(exemptions, host);
  if (!host.empty()) FUZZ_CHECK(wick::proxy_exempts("*", host));
  const bool separators = host.find_first_of(" \t,") != std::string_view::npos;
  const bool dotted = host.find_first_not_of("0123456789.") == std::string_view::npos;
  if (!host.empty() && !separators && !dotted && host != ".") FUZZ_CHECK(wick::proxy_exempts(host, host));
  if (exemptions != "*") {
    FUZZ_CHECK(wick::proxy_exempts(std::string(exemptions) + ",", host) == exempt);
    std::string blanks(exemptions);
    for (char& c : blanks) {
      if (c == ',') c = ' ';
    }
    if (blanks != "*") FUZZ_CHECK(wick::proxy_exempts(blanks, host) == exempt);
  }
  return 0;
}
