// Finding the one agent of a host that a command acts on.
#pragma once

#include <optional>
#include <string_view>

#include "commands/framework/command_context.h"
#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// Reads GET /api/v1/hosts/{host} and gives the one agent of its `agents`
// (of that `kind`, when given). `host` is the name or id as the user typed
// it and appears unchanged in the messages: "host {} has no agents",
// "host {} has no {kind} agent", "host {} has several agents; give --kind",
// "host {} has several {kind} agents".
Result<Json> resolve_host_agent(const CommandContext& ctx, std::string_view host, std::optional<AgentKind> kind);

}  // namespace wick
