/*
 * Finds an AgentKind by handing the name to the enum_from_name template.
 */
#include "spec/agent_kind_json.h"

namespace wick {

Result<AgentKind> agent_kind_from_name(std::string_view name) {
  return enum_from_name<AgentKind>(name);
}

}  // namespace wick
