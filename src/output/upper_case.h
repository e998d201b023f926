// Upper-casing of texts shown as table headers.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// The full Unicode upper-case mapping, independent of any locale: "straße"
// gives "STRASSE", "i" gives "I". Invalid UTF-8 becomes U+FFFD first.
std::string upper_case(std::string_view text);

}  // namespace wick
