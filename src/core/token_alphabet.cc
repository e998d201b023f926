#include "core/token_alphabet.h"

#include <algorithm>

#include "core/json.h"

namespace wick {

bool is_token_text(std::string_view text) { return std::ranges::all_of(text, is_token_char); }

bool is_shell_word_text(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return is_token_char(c) && !is_shell_operator(c); });
}

bool token_member_is_safe(const Json& object, std::string_view member) {
  const Json& value = member_or_null(object, member);
  return !value.is_string() || is_token_text(value.get_ref<const std::string&>());
}

}  // namespace wick
