// File names made from a name a server chose, so that a reply can neither
// leave the directory the user picked, hide a file, nor put control
// characters or shell syntax into a name the user later types or sees.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// Letters, digits, '.', '_' and '-' kept; every other byte becomes '_'.
std::string safe_name_chars(std::string_view name);

// safe_name_chars of `name`; `fallback` instead when that is empty or
// begins with '.' (which covers "." and "..": no hidden file, no directory).
std::string safe_file_name(std::string_view name, std::string_view fallback);

// The failure to write a file whose name the server chose, for `item`
// ("evidence[2]"): "{item} takes its name from the server: {error}", so
// that a name too long, or one that is taken, is seen to be the server's.
Error named_by_server(Error error, std::string_view item);

}  // namespace wick
