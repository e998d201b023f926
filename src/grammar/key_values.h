// KEY=VALUE arguments of the command line.
#pragma once

#include <map>
#include <span>
#include <string>

#include "core/error.h"

namespace wick {

// Splits each argument at its first "="; the key must not be empty, the
// value may be empty or hold further "=". A later key replaces an earlier
// one. The first bad argument is the usage error "expected KEY=VALUE, got
// {}" with the argument in its quoted form.
Result<std::map<std::string, std::string>> parse_key_values(std::span<const std::string> args);

}  // namespace wick
