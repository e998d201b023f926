// Error messages that name their place in the expression.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick::promql {

// "line:column: message", both counted from 1; columns count characters.
Error error_at(std::string_view text, std::size_t pos, std::string_view message);

}  // namespace wick::promql
