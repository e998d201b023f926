// The characters a token or an id may hold where it is printed raw for a
// script to capture, or written into a file that a shell or a service
// manager reads: nothing that ends a line or a word, quotes, escapes or
// expands.
#pragma once

#include <string_view>

namespace wick {

// Printable ASCII (0x21-0x7e) but for the quotes, backslash, '$' and '`'.
inline bool is_token_char(char c) {
  return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != '\\' && c != '$' && c != '`';
}

// Every byte is_token_char; the empty text included.
bool is_token_text(std::string_view text);

// What the alphabet allows, for messages.
inline constexpr std::string_view kTokenAlphabetText =
    "printable ASCII without white space, quotes, backslash, '$' or '`'";

}  // namespace wick
