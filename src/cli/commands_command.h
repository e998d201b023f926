// `commands`: prints the command registry.
#pragma once

#include "cli/cli_grammar.h"
#include "commands/framework/command_context.h"
#include "core/error.h"

namespace wick {

// With --json the registry document, else the table COMMAND, EFFECT,
// PURPOSE; --assistant keeps what the assistant's shell offers. The global
// --output plays no part.
Result<int> run_commands_command(const CommandContext& ctx, const CommandsArgs& args);

}  // namespace wick
