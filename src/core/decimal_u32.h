// Unsigned 32-bit numbers typed as decimal text, the way the standard
// number readers of other tools take them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wick {

// One or more ASCII digits, optionally after one "+", at most 4294967295;
// nullopt for anything else ("", "+", "-0", " 1", "1x").
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace wick
