// The query part of list requests: the options a command was given, as
// form-encoded pairs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

// One query pair; a pair without a value (an option not given) is left out.
struct QueryPair {
  std::string_view key;
  std::optional<std::string> value;
};

// The path, then "?" and the pairs that have a value, in order, joined with
// "&" and form-encoded (A-Z a-z 0-9 "*-._" unchanged, a blank as "+", every
// other byte "%XX" in upper-case hex). An empty value gives "key=". Without
// any pair that has a value the path comes back unchanged.
std::string path_with_query(std::string_view path, const std::vector<QueryPair>& pairs);

// `text` form-encoded as above.
std::string form_encode(std::string_view text);

}  // namespace wick
