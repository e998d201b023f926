// The agent table shared by `agents` and `host show`.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// HOST KIND VERSION HEALTH SYNC DESIRED APPLIED FLAGS, one row per agent
// record of the array `agents` (any other value gives the header alone).
std::string render_agent_rows(const Json& agents);

}  // namespace wick
