/*
 * Turns a list of agent kinds into their names by running fmt_agent_kind over each one.
 */
#include "commands/agent/agent_kind_names.h"

namespace wick {

std::vector<std::string> agent_kind_names(const std::vector<AgentKind>& kinds) {
  std::vector<std::string> names;
  names.reserve(kinds.size());
  for (AgentKind kind : kinds) names.emplace_back(fmt_agent_kind(kind));
  return names;
}

}  // namespace wick
