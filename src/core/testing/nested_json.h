// JSON text nested to a given depth, for the tests of nesting bounds.
#pragma once

#include <string>

namespace wick {

// "[[[]]]" for depth 3.
inline std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace wick
