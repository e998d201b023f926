// `agent enroll`: makes this machine a new agent instance of the fleet.
#pragma once

#include <string>

#include "commands/agent/agent_family.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// Presents the enrollment token to the agent listener and writes or prints
// what the agent needs. Status 0; refusals of the command line are usage
// errors, everything later plain errors.
Result<int> enroll_agent(const CommandContext& ctx, const AgentEnroll& args);

// Telegraf's environment: the reply's `env` text when it has one (its CR LF
// line ends written LF), else TELEGRAF_CONTROLLER_TOKEN and
// GLIMMERWICK_INSTANCE_ID lines. Refused when a value is missing, empty or
// outside its alphabet (reply_values.h): an agent without a token or an id
// cannot run.
Result<std::string> telegraf_env_text(const Json& reply);

// The environment of the Glimmerwick agent: the listener URL it enrolled
// with, its token and its instance id, each refused as above.
Result<std::string> product_agent_env(const Json& reply, const std::string& agent_url);

}  // namespace wick
