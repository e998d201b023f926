// The `--selector` option of list and write commands.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

// The option's text unchanged, once it parses as a short-form selector: the
// server gets what the user typed, not a rewritten form. A text that does
// not parse is the usage error "invalid selector: {}", before any request.
// No option gives nullopt.
Result<std::optional<std::string>> checked_selector(const std::optional<std::string>& text);

}  // namespace wick
