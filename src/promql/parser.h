// Parses a PromQL expression into its syntax tree and checks its types.
#pragma once

#include <string_view>

#include "core/error.h"
#include "promql/syntax_tree.h"

namespace wick::promql {

// Expressions nested deeper than this (parentheses, calls, aggregations)
// are refused rather than parsed on an ever-growing stack.
inline constexpr int kMaxNesting = 256;

// The syntax tree of `text`, or the first problem found as one line,
// "line:column: message". The regular expressions of matchers are checked
// as Prometheus checks them (see label_regex.h).
Result<SyntaxTree> parse_promql(std::string_view text);

}  // namespace wick::promql
