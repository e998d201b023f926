/*
 * Fetches a host and picks the single agent that fits, treating none and several as errors. An
 * agents member that is missing or no array counts as an empty list.
 */
#include "commands/agent/shared/host_agent.h"

#include <string>
#include <vector>

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "core/json.h"

namespace wick {

Result<Json> resolve_host_agent(const CommandContext& ctx, std::string_view host, std::optional<AgentKind> kind) {
  WICK_ASSIGN(Json reply,
              ApiClient(ctx.client).call(get_request("/api/v1/hosts/" + encode_path_segment(host)), ObjectRead{}));
  const Json& agents = member_or_null(reply, "agents");
  // These point into reply, which must stay alive and unchanged until the chosen agent is copied
  // out by the return below.
  std::vector<const Json*> matching;
  if (agents.is_array()) {
    for (const Json& agent : agents) {
      if (!kind) {
        matching.push_back(&agent);
        continue;
      }
      const Json& agent_kind = member_or_null(agent, "kind");
      // The type is tested first because get_ref throws on a value that is not a string.
      if (agent_kind.is_string() && agent_kind.get_ref<const std::string&>() == fmt_agent_kind(*kind)) {
        matching.push_back(&agent);
      }
    }
  }
  if (matching.size() == 1) return *matching.front();
  const std::string subject = "host " + std::string(host);
  const std::string kind_name = kind ? std::string(fmt_agent_kind(*kind)) : "";
  if (matching.empty()) {
    return Error(kind ? subject + " has no " + kind_name + " agent" : subject + " has no agents");
  }
  return Error(kind ? subject + " has several " + kind_name + " agents" : subject + " has several agents; give --kind");
}

}  // namespace wick
