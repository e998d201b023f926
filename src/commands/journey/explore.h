// `journey explore`: one request per command against an exploration session
// that the server keeps, and one printed answer.
#pragma once

#include "commands/journey/journey_family.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

Result<int> run_explore_command(const CommandContext& ctx, const ExploreCommand& command);

}  // namespace wick
