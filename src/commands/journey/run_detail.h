// `journey run-show` and `journey try`: the two journey subcommands that
// join a server request with local files.
#pragma once

#include "commands/journey/journey_command.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

// Shows one run; with --evidence downloads its evidence first. Status 0.
Result<int> run_journey_run_show(const CommandContext& ctx, const JourneyRunShow& command);

// Checks the file, has it run once, writes --out, prints; 0 when it passed,
// else 3.
Result<int> run_journey_try(const CommandContext& ctx, const JourneyTry& command);

}  // namespace wick
