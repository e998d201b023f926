// The `journey` command family: its grammar, reader and run function, and
// the status rules of journey runs.
#pragma once

#include <any>
#include <optional>
#include <vector>

#include "commands/journey/journey_command.h"
#include "core/error.h"
#include "core/json.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_journey(CommandDef& command);
// A JourneyCommand record.
Result<std::any> read_journey(const Matches& matches);
Result<int> run_journey(const CommandContext& ctx, const std::any& args);

// Runs one subcommand. Everything goes to standard output; 3 when a run,
// try or exploration step did not pass.
Result<int> run_journey_command(const CommandContext& ctx, const JourneyCommand& command);

// True when `items` is present and every element's `result` is the text
// "passed"; an empty array passes, an absent one does not.
bool all_results_passed(const Json* items);

// The elements whose `result` is not the text "passed", in order.
Json retain_not_passed(const Json& items);

}  // namespace wick
