// The names of chosen agent kinds, as queries and request bodies carry them.
#pragma once

#include <string>
#include <vector>

#include "core/agent_kind.h"

namespace wick {

// Each kind's name, in the order given, duplicates kept.
std::vector<std::string> agent_kind_names(const std::vector<AgentKind>& kinds);

}  // namespace wick
