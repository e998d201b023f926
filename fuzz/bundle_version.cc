// Catalog bundle versions as the server lists them: the order that picks
// the highest bundle is a strict total order on any texts, so the choice
// never depends on the order of the list. The input holds up to three
// texts separated by NUL bytes.
#include "commands/catalog/bundle_version.h"

#include <string_view>
#include <vector>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  std::vector<std::string_view> v;
  while (v.size() < 2) {
    const std::size_t end = text.find('\0');
    if (end == std::string_view::npos) break;
    v.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  v.push_back(text);
  const auto less = wick::bundle_version_less;
  for (std::string_view a : v) {
    FUZZ_CHECK(!less(a, a));
    for (std::string_view b : v) {
      FUZZ_CHECK(!(less(a, b) && less(b, a)));
      FUZZ_CHECK(a == b || less(a, b) || less(b, a));
      for (std::string_view c : v) {
        if (less(a, b) && less(b, c)) FUZZ_CHECK(less(a, c));
      }
    }
  }
  return 0;
}
