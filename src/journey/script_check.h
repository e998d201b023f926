// The static check of a generated journey script: compiled by the script
// engine without being run, then held against the token rules of the
// journey API (synchronous calls only, no network or process globals, no
// other automation framework, app.* methods of the API only).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journey/script_lexer.h"

namespace wick {

// One single-line message per finding, in script order; empty when the
// script passes. Never fails and never runs the script.
std::vector<std::string> check_journey_script(std::string_view script);

// Whether the argument list after `app.assert` (`rest` starts at the token
// after the word assert) begins with a literal.
bool is_literal_assert_argument(std::span<const ScriptToken> rest);

}  // namespace wick
