// The `agents` and `agent` command families' hooks for the family table.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_agents(CommandDef& command);
// An AgentsArgs record.
Result<std::any> agents_from_matches(const Matches& matches);
Result<int> run_agents(const CommandContext& ctx, const std::any& args);

void augment_agent(CommandDef& command);
// An AgentCommand.
Result<std::any> agent_from_matches(const Matches& matches);
Result<int> run_agent(const CommandContext& ctx, const std::any& args);

}  // namespace wick
