#include "core/token_alphabet.h"

#include <algorithm>

namespace wick {

bool is_token_text(std::string_view text) { return std::ranges::all_of(text, is_token_char); }

bool is_shell_word_text(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return is_token_char(c) && !is_shell_operator(c); });
}

}  // namespace wick
