// The columns of the teams' table, and one team with its members, which
// prints the reply as received in JSON mode.
#pragma once

#include <span>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `team list`: SLUG NAME SOURCE EXTERNAL ID ID.
std::span<const Column> team_columns();
// `team show`: the team's block, an empty line, then its members.
Status render_team(const CommandContext& ctx, const Json& reply);

}  // namespace wick
