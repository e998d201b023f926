// Full Unicode lower-casing of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// Every character replaced by its full lower-case mapping (one character
// may become several, as U+0130 does), locale-independent. Invalid UTF-8
// sequences are first replaced by U+FFFD.
std::string to_lower_full(std::string_view text);

}  // namespace wick
