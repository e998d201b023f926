// Small helpers over text: ASCII character classes, trimming, joining and
// splitting, and full Unicode case mapping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wick {

// Character classes of single bytes, the same in every locale (unlike
// <cctype>, which also takes no plain char safely).
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }

inline bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }

inline bool is_ascii_letter(char c) { return is_ascii_lower(c) || is_ascii_upper(c); }

// A-Z, a-z and 0-9.
inline bool is_ascii_alnum(char c) { return is_ascii_letter(c) || is_ascii_digit(c); }

// 0-7.
inline bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

// 0-9 and a-f: the digits of hex written in lower case.
inline bool is_lower_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f'); }

// 0-9, a-f and A-F.
inline bool is_ascii_hex_digit(char c) { return is_lower_hex_digit(c) || (c >= 'A' && c <= 'F'); }

// The value of a hex digit, 0 to 15; -1 for any other byte.
inline int hex_digit_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte with an ASCII capital letter made small; any other byte as it is.
inline char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The byte with an ASCII small letter made capital; any other byte as it is.
inline char ascii_upper(char c) { return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with its ASCII capital letters made small, other bytes unchanged.
std::string ascii_lower(std::string_view text);

// The text with its ASCII small letters made capital, other bytes unchanged.
std::string ascii_upper(std::string_view text);

// Equal when ASCII letters are compared without case, other bytes exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// Space, tab, line feed and carriage return: the white space between the
// tokens of JSON, TOML, PromQL and the pipeline language.
inline bool is_blank_or_line_end(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The white space of isspace in the C locale: the above, form feed and
// vertical tab.
inline bool is_ascii_space(char c) { return is_blank_or_line_end(c) || c == '\f' || c == '\v'; }

inline std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// Texts joined with a separator.
inline std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// Every piece between separators, empty pieces included: "a..b" gives
// "a", "", "b"; an empty text gives one empty piece.
std::vector<std::string_view> split_text(std::string_view text, char separator);

// Every character replaced by its full lower-case mapping (one character
// may become several, as U+0130 does), locale-independent. Invalid UTF-8
// sequences are first replaced by U+FFFD.
std::string to_lower_full(std::string_view text);

// The full Unicode upper-case mapping, independent of any locale: "straße"
// gives "STRASSE", "i" gives "I", as table headers show it. Invalid UTF-8
// becomes U+FFFD first.
std::string upper_case(std::string_view text);

}  // namespace wick
