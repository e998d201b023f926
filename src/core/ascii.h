// Character classes of single bytes, the same in every locale (unlike
// <cctype>, which also takes no plain char safely).
#pragma once

#include <string_view>

namespace wick {

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The white space of isspace in the C locale.
inline bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace wick
