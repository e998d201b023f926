// After the line-ending backslash of a """ string, TOML drops the spaces,
// tabs and newlines up to the next other character. toml++ drops non-ASCII
// blanks as well (U+00A0, U+180E, U+200B, U+2003, U+3000, U+FEFF and the
// like), which silently changes the value. The repair here gives such
// strings their TOML value. Include it only from .cc files (it pulls in
// toml++).
#pragma once

#include <string_view>

#include <toml++/toml.h>

namespace wick {

// Gives every """ string of the tree parsed from `text` the value TOML
// reads in it, where toml++ read another. Positions stay as the parser
// gave them.
void keep_blanks_after_line_ending_backslash(toml::table& root, std::string_view text);

}  // namespace wick
