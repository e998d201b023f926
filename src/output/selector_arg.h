// The value of a `--selector` option.
#pragma once

#include <string_view>

#include "core/error.h"
#include "core/selector.h"

namespace wick {

// The short form; a text that does not parse is the usage error
// "invalid selector: {}" with the parser's message.
Result<Selector> parse_selector_arg(std::string_view text);

}  // namespace wick
