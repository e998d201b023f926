// A compact text of a syntax tree, for tests that check its shape.
#pragma once

#include <string>

#include "promql/syntax_tree.h"

namespace wick::promql {

// Binary and unary operators as (op lhs rhs), calls and aggregations as
// name(args), selectors as written with their modifiers, parentheses kept.
std::string tree_text(const SyntaxTree& tree);

}  // namespace wick::promql
