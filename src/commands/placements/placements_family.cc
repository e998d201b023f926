#include "commands/placements/placements_family.h"

#include "api/api_client.h"
#include "commands/render_fleet.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "output/command_context.h"

namespace wick {

void augment_placements_args(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> placements_args_from_matches(const Matches&) { return std::any(); }

Result<int> run_placements(const CommandContext& ctx, const std::any&) {
  // One page: the server gives every placement in its one reply.
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).get_json("/api/v1/placements"));
  WICK_TRY(render_placements(ctx, reply));
  return 0;
}

}  // namespace wick
