#include "commands/placements/placements_family.h"

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "commands/placements/placements_render.h"
#include "core/json.h"
#include "grammar/command_def.h"

namespace wick {

void augment_placements_command(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> read_placements_command(const Matches&) { return std::any(PlacementsArgs{}); }

Result<int> run_placements_command(const CommandContext& ctx, const std::any&) {
  // One page: the server gives every placement in its one reply.
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request("/api/v1/placements"), ListingRead{}));
  WICK_TRY(render_placements(ctx, reply));
  return 0;
}

}  // namespace wick
