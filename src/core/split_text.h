// Splitting a text at one separator character.
#pragma once

#include <string_view>
#include <vector>

namespace wick {

// Every piece between separators, empty pieces included: "a..b" gives
// "a", "", "b"; an empty text gives one empty piece.
std::vector<std::string_view> split_text(std::string_view text, char separator);

}  // namespace wick
