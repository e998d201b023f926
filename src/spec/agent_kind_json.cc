#include "spec/agent_kind_json.h"

#include <string>

#include "core/json.h"

namespace wick {

Json agent_kind_to_json(AgentKind kind) { return Json(std::string(fmt_agent_kind(kind))); }

Result<AgentKind> agent_kind_from_name(std::string_view name) {
  return enum_from_name<AgentKind>(name);
}

}  // namespace wick
