/*
 * Registers the command as a remote read, hands the parser's matches on as an empty PlacementsArgs
 * and prints the server's placements. The runner leaves its argument record unread, so everything
 * it prints comes from the reply.
 */
#include "commands/placements/placements_family.h"

#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/placements/placements_render.h"
#include "core/json.h"
#include "grammar/command_def.h"

namespace wick {

void augment_placements_command(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> read_placements_command(const Matches&) { return std::any(PlacementsArgs{}); }

Result<int> run_placements_command(const CommandContext& ctx, const std::any&) {
  // One page: the server gives every placement in its one reply.
  WICK_TRY(fetch_and_print_reply_listing(ctx, "/api/v1/placements", placement_headers(), placement_rows));
  return 0;
}

}  // namespace wick
