#include "commands/agent/shared/agent_url_path.h"

#include "api/path_segment.h"
#include "core/json.h"
#include "output/cell_text.h"

namespace wick {

Result<std::string> agent_url_path(const Json& agent, std::string_view host) {
  const Json& id = member_or_null(agent, "id");
  if (!id.is_string()) {
    return Error("the " + field_text(agent, "kind") + " agent on " + std::string(host) + " has no id");
  }
  return "/api/v1/agents/" + encode_path_segment(id.get_ref<const std::string&>());
}

}  // namespace wick
