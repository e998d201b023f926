// The agent table shared by `agents` and `host show`.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

// HOST KIND VERSION HEALTH SYNC DESIRED APPLIED FLAGS, one row per agent
// record of the array `agents` (any other value gives the header alone).
std::string render_agent_rows(const Json& agents);

// The headers of that table, and the row of one agent record.
std::vector<std::string> agent_row_headers();
std::vector<std::string> agent_row(const Json& agent);

}  // namespace wick
