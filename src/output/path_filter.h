// Which spec paths a set of command-line filters selects.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace wick {

// True when `filters` is empty, or one filter is "", equals the path, or
// names a directory above it ("layers" and "layers/" select layers/a.toml,
// not layers2/a.toml).
bool path_matches_filter(std::string_view path, const std::set<std::string>& filters);

}  // namespace wick
