// The agent record as the server gives it, read by member name: its API
// path and its detail text.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// "/api/v1/agents/{id}" with the record's `id` encoded as one path segment
// (a UUID is unchanged); a record without a text `id` gives
// "/api/v1/agents/", which callers refuse before sending anything.
std::string agent_url_path(const Json& agent);

// The detail block of `agent show`: sixteen fixed lines, then pin, rollout
// and flags where the record has them.
std::string format_agent(const Json& agent);

// "r{revision} {hash:12}", the hash part alone without a revision, "-" for
// neither.
std::string format_revision_ref(const Json& ref);

}  // namespace wick
