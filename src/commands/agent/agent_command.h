// Running `agents` and the `agent` subcommands against the server.
#pragma once

#include <chrono>
#include <functional>

#include "commands/agent/agent_args.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

// The pause of `agent tap` between polls of a tap that is queued or
// running; in-process tests pass one that only records.
using TapSleep = std::function<void(std::chrono::milliseconds)>;

// The listing (every page) or the summary; status 0.
Result<int> run_agents_command(const CommandContext& ctx, const AgentsArgs& args);

// One `agent` subcommand on the agent its host and kind name. The status is
// 0, or 3 for `live` whose state is not "done".
Result<int> run_agent_command(const CommandContext& ctx, const AgentCommand& command);
Result<int> run_agent_command(const CommandContext& ctx, const AgentCommand& command, const TapSleep& sleep);

}  // namespace wick
