// The command-line grammar of `journey` and `journey explore`, and the
// readers that turn a parse into their records.
#pragma once

#include "commands/journey/journey_command.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;

// Adds start, do, snapshot, stop, list, runners and pair, in help order.
void augment_explore_commands(CommandDef& explore);
Result<ExploreCommand> explore_command_from_matches(const Matches& matches);

// Adds list, show, run, runs, run-show, try, explore and import-chrome, in
// help order; `explore` needs a subcommand and shows its help when empty.
void augment_journey_commands(CommandDef& journey);
Result<JourneyCommand> journey_command_from_matches(const Matches& matches);

}  // namespace wick
