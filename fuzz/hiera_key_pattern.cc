// Patterns of Hiera's lookup_options keys, as Ruby reads them, matched
// against a key name: the input is the pattern, a line feed, and the key.
// A pattern is read, or refused with a reason, and matches only when read.
#include "fuzz_check.h"
#include "importers/hiera/ruby_key_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = wick::fuzz::input_text(data, size);
  std::size_t split = input.find('\n');
  if (split == std::string_view::npos) return 0;
  const wick::RubyKeyPattern pattern(input.substr(0, split));
  const bool matches = pattern.matches(input.substr(split + 1));
  if (pattern.reading() != wick::RubyKeyPattern::Reading::read) {
    FUZZ_CHECK(!pattern.reason().empty());
    FUZZ_CHECK(!matches);
  }
  return 0;
}
