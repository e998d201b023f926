/*
 * Runs the PromQL parser, drops any tree and passes on only the error text.
 */
#include "promql/check_promql.h"

#include "promql/parser.h"

namespace wick {

std::optional<std::string> check_promql(std::string_view text) {
  auto tree = promql::parse_promql(text);
  if (tree) return std::nullopt;
  return tree.error().to_string();
}

}  // namespace wick
