#include "commands/releases/releases_family.h"

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

void augment_releases_command(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> read_releases_command(const Matches&) { return std::any(); }

Result<int> run_releases_command(const CommandContext& ctx, const std::any&) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request("/api/v1/releases"), ListingRead{}));
  WICK_TRY(render_releases(ctx, reply));
  return 0;
}

Status render_releases(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"AGENT KIND", "agent_kind"}, {"REVISION", "revision"}, {"ROLLOUT", "rollout_id"}, {"SET", "set_at"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
