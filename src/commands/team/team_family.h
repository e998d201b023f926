// `team`: teams and their members.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_team_command(CommandDef& command);
Result<std::any> read_team_command(const Matches& matches);
Result<int> run_team_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
