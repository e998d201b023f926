// Where the agent a command acts on lives on the server.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// "/api/v1/agents/{id}" with the record's `id` encoded as one path segment
// (a UUID is unchanged). A record without a text `id` is refused with "the
// {kind} agent on {host} has no id" (kind as its cell text, "-" when
// absent), so that nothing is ever sent to the agents collection itself.
// `host` is as the user typed it.
Result<std::string> agent_url_path(const Json& agent, std::string_view host);

}  // namespace wick
