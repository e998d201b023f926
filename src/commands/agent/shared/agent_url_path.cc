/*
 * Builds the server path of one agent from its JSON record, refusing a record without a usable id.
 */
#include "commands/agent/shared/agent_url_path.h"

#include "api/path_segment.h"
#include "api/reply_id.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "output/cell_text.h"

namespace wick {

Result<std::string> agent_id(const Json& agent, std::string_view host) {
  if (const std::string* id = id_text(agent)) return *id;
  return Error("the " + shown_text(field_text(agent, "kind")) + " agent on " + shown_text(host) + " has no id");
}

Result<std::string> agent_url_path(const Json& agent, std::string_view host) {
  // A refusal returns from here, so no path is ever built around an empty id.
  WICK_ASSIGN(const std::string id, agent_id(agent, host));
  return "/api/v1/agents/" + encode_path_segment(id);
}

}  // namespace wick
