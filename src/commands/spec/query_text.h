// A request path with its query pairs, form-encoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wick {

// The pairs with a value, in order, as "key=value" joined by "&" after "?":
// ASCII letters, digits and "*-._" stay, a blank is "+", every other byte
// "%XX". Without any value the path comes back unchanged.
std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs);

}  // namespace wick
