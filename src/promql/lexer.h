// Splits a PromQL expression into tokens.
#pragma once

#include <string_view>
#include <vector>

#include "core/error.h"
#include "promql/token.h"

namespace wick::promql {

// The tokens of `text`, ending with one End token. Fails on the first
// character that starts no token, on a malformed number, duration or string,
// and on text that is not UTF-8. The tokens' texts point into `text`.
Result<std::vector<Token>> lex_promql(std::string_view text);

}  // namespace wick::promql
