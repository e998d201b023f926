#include "core/token_alphabet.h"

#include <algorithm>

namespace wick {

bool is_token_text(std::string_view text) { return std::ranges::all_of(text, is_token_char); }

}  // namespace wick
