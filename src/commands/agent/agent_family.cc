#include "commands/agent/agent_family.h"

#include "commands/agent/agent_command.h"
#include "commands/agent/agent_grammar.h"

namespace wick {

void augment_agents(CommandDef& command) { augment_agents_args(command); }

Result<std::any> agents_from_matches(const Matches& matches) {
  WICK_ASSIGN(AgentsArgs args, agents_args_from_matches(matches));
  return std::any(std::move(args));
}

Result<int> run_agents(const CommandContext& ctx, const std::any& args) {
  return run_agents_command(ctx, std::any_cast<const AgentsArgs&>(args));
}

void augment_agent(CommandDef& command) { augment_agent_commands(command); }

Result<std::any> agent_from_matches(const Matches& matches) {
  WICK_ASSIGN(AgentCommand command, agent_command_from_matches(matches));
  return std::any(std::move(command));
}

Result<int> run_agent(const CommandContext& ctx, const std::any& args) {
  return run_agent_command(ctx, std::any_cast<const AgentCommand&>(args));
}

}  // namespace wick
