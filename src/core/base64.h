// Standard Base64 (RFC 4648: "+" and "/", padded with "=").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

std::string base64_encode(std::string_view bytes);

// The value (0 to 63) of a character of the alphabet; -1 for any other,
// "=" included.
int base64_digit(char c);

// Strict decoding: the length a multiple of four, only the alphabet, "="
// only as the final one or two characters, and no bits set in the padding.
// Anything else is refused.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace wick
