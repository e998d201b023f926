// The functions a PromQL expression may call, with their argument types.
#pragma once

#include <span>
#include <string_view>

#include "promql/syntax_tree.h"

namespace wick::promql {

struct Function {
  std::string_view name;
  std::span<const ValueType> arg_types;
  // Arguments past the fixed ones: 0 none, 1 the last type at most once
  // more, -1 the last type any number of times.
  int variadic = 0;
  ValueType return_type = ValueType::InstantVector;
};

// The function of that name, or null. Names are matched exactly.
const Function* find_function(std::string_view name);

}  // namespace wick::promql
