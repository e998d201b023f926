// The grammar of `agents` and `agent` and the readers that turn a parse into
// their records.
#pragma once

#include "commands/agent/agent_args.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;

// `--selector`, `--kind` (comma-split), `--health`, `--sync`, `--version`,
// `--sort`, and the optional `summary` that none of them may precede.
void augment_agents_args(CommandDef& command);
Result<AgentsArgs> agents_args_from_matches(const Matches& matches);

// The subcommands of `agent`, one row each in the table of agent_grammar.cc.
void augment_agent_commands(CommandDef& command);
// Reads the chosen subcommand of `agent` (matches of `agent` itself).
Result<AgentCommand> agent_command_from_matches(const Matches& matches);

}  // namespace wick
