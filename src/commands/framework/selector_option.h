// The `--selector` option of list and write commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/selector.h"

namespace wick {

// The short form; a text that does not parse is the usage error
// "invalid selector: {}" with the parser's message.
Result<Selector> parse_selector_arg(std::string_view text);

// The option's text unchanged, once it parses as a short-form selector: the
// server gets what the user typed, not a rewritten form. A text that does
// not parse is the usage error "invalid selector: {}", before any request.
// No option gives nullopt.
Result<std::optional<std::string>> checked_selector(const std::optional<std::string>& text);

}  // namespace wick
