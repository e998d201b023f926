/*
 * Decides by plain byte scans, with no shell parsing, whether a text keeps to an alphabet or holds
 * a tilde that matters.
 */
#include "core/token_alphabet.h"

#include <algorithm>

#include "core/text.h"

namespace wick {

bool is_token_text(std::string_view text) { return std::ranges::all_of(text, is_token_char); }

bool is_shell_word_text(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return is_token_char(c) && !is_shell_operator(c); });
}

bool has_assignment_tilde(std::string_view value) {
  // "/bin:~/bin" matches at its colon; "/home/~x" has no match.
  return value.starts_with('~') || value.find(":~") != std::string_view::npos;
}

bool is_plain_word_text(std::string_view text) {
  // Tested apart because "-rf" would pass the wider set below.
  if (text.empty() || !is_ascii_alnum(text.front())) return false;
  return std::ranges::all_of(
      text, [](char c) { return is_ascii_alnum(c) || std::string_view("-_.:@+").find(c) != std::string_view::npos; });
}

}  // namespace wick
