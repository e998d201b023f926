// The string elements of a JSON array.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

// The elements that are strings, in order; others are skipped, not
// converted. A value that is not an array gives none.
std::vector<std::string> string_items(const Json& array);

}  // namespace wick
