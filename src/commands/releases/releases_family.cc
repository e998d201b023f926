#include "commands/releases/releases_family.h"

#include "api/api_client.h"
#include "commands/command_context.h"
#include "commands/releases/releases_render.h"
#include "core/json.h"
#include "grammar/command_def.h"

namespace wick {

void augment_releases_command(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> read_releases_command(const Matches&) { return std::any(); }

Result<int> run_releases_command(const CommandContext& ctx, const std::any&) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).get_json("/api/v1/releases"));
  WICK_TRY(render_releases(ctx, reply));
  return 0;
}

}  // namespace wick
