// The final component of a path as typed, the way path libraries that
// normalise components define it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

// Trailing "/" and "." components are ignored ("a.json/" and "a/." give
// a.json and a); a path that ends in "..", is a root, or is empty has none.
std::optional<std::string> path_file_name(std::string_view path);

}  // namespace wick
