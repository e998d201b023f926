#include "importers/ruby_base64.h"

#include <cstddef>

#include "core/base64.h"

namespace wick {

namespace {

// As base64_digit gives for a character outside the alphabet.
constexpr int kNotBase64 = -1;

}  // namespace

std::string ruby_base64_decode(std::string_view text) {
  std::string bytes;
  std::size_t at = 0;
  // The value of the next character of the alphabet, skipping the others;
  // none at the end of the text, nor, where `padding_ends` (the third and
  // fourth of a group), at a '='.
  const auto next = [&](bool padding_ends) {
    for (; at < text.size(); ++at) {
      if (padding_ends && text[at] == '=') return kNotBase64;
      const int value = base64_digit(text[at]);
      if (value != kNotBase64) {
        ++at;
        return value;
      }
    }
    return kNotBase64;
  };
  for (;;) {
    const int a = next(false);
    const int b = a == kNotBase64 ? kNotBase64 : next(false);
    if (b == kNotBase64) break;
    const int c = next(true);
    if (c == kNotBase64) {
      bytes.push_back(static_cast<char>(a << 2 | b >> 4));
      break;
    }
    const int d = next(true);
    bytes.push_back(static_cast<char>(a << 2 | b >> 4));
    bytes.push_back(static_cast<char>((b << 4 | c >> 2) & 0xFF));
    if (d == kNotBase64) break;
    bytes.push_back(static_cast<char>((c << 6 | d) & 0xFF));
  }
  return bytes;
}

}  // namespace wick
