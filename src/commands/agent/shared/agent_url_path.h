// Where the agent a command acts on lives on the server.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// The record's `id`, a text that is not empty (api/reply_id.h). A record
// without one is refused with "the {kind} agent on {host} has no id" (kind
// as its cell text, "-" when absent), so that nothing is ever sent to the
// agents collection itself or for an agent null. `host` is as the user
// typed it.
Result<std::string> agent_id(const Json& agent, std::string_view host);

// "/api/v1/agents/{id}" with agent_id encoded as one path segment (a UUID
// is unchanged); fails as agent_id fails.
Result<std::string> agent_url_path(const Json& agent, std::string_view host);

}  // namespace wick
