// `agent enroll`: makes this machine a new agent instance of the fleet.
#pragma once

#include "commands/agent/agent_family.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

// Presents the enrollment token to the agent listener and writes or prints
// what the agent needs. Status 0; refusals of the command line are usage
// errors, everything later plain errors. A reply refused after the token
// was taken names the `--out` file it kept and what to do next.
Result<int> enroll_agent(const CommandContext& ctx, const AgentEnroll& args);

}  // namespace wick
