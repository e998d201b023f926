// Go's rule for '_' in the text of a number, which its number parsers
// (strconv's ParseInt with base 0, and ParseFloat) apply: the Beats read a
// dotted key's pieces and some YAML floats with them.
#pragma once

#include <string_view>

namespace wick {

// Whether every '_' of `number` stands where Go takes one: between two
// digits, or between a base prefix (0b, 0o, 0x, after an optional sign)
// and a digit. A text without '_' passes, whatever else it holds.
bool go_underscores_ok(std::string_view number);

}  // namespace wick
