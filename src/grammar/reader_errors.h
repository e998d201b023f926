// The errors of a reader that turns a parse into a command's record. They
// only happen when a grammar and its reader disagree, and read like the
// parser's own errors.
#pragma once

#include <string_view>

#include "core/error.h"

namespace wick {

class Matches;

Error missing_subcommand();
Error unrecognized_subcommand(std::string_view name);
Error missing_value(std::string_view field);

// The value of a flag, which the parser always fills.
Result<bool> read_flag(const Matches& m, std::string_view id);

}  // namespace wick
