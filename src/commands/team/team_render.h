// The teams as a table, and one team with its members.
// In JSON mode each prints the reply as received.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `team list`: SLUG NAME SOURCE EXTERNAL ID ID.
Status render_teams(const CommandContext& ctx, const Json& reply);
// `team show`: the team's block, an empty line, then its members.
Status render_team(const CommandContext& ctx, const Json& reply);

}  // namespace wick
