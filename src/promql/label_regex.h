// Regular expressions of label matchers, checked as Prometheus 2.42 checks
// them.
#pragma once

#include <string_view>

#include "core/error.h"

namespace wick::promql {

// Prometheus compiles a matcher's expression anchored, ^(?:text)$, and also
// parses the text as written, both with Go's regexp syntax and its limits:
// a parse tree at most 1000 levels high, repeat counts of at most 1000
// (nested ones multiplied), at most 3355443 program instructions, capture
// names of ASCII letters, digits and '_'. Returns whether the anchored
// expression matches the empty text, or a message "invalid regular
// expression ...".
Result<bool> check_label_regex(std::string_view pattern);

}  // namespace wick::promql
