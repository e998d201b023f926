// The top-level commands of the families, one row each, in grammar (and
// help) order. The root grammar, the name list and the dispatcher all read
// these rows, so a command joins the program with one row here.
#pragma once

#include <span>
#include <string_view>

#include "commands/framework/command_family.h"

namespace wick {

// The families built in, in grammar order; they follow wickctl's own
// commands, which need its configuration or its grammar.
std::span<const CommandFamily> command_families();

// The family of a top-level command, or nullptr.
const CommandFamily* find_family(std::string_view name);

}  // namespace wick
