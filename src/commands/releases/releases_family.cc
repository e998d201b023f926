/*
 * Fetches the releases with a single GET and prints them through release_columns(); the parsed
 * arguments are an empty std::any that the run step never reads.
 */
#include "commands/releases/releases_family.h"

#include <span>

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

void augment_releases_command(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> read_releases_command(const Matches&) { return std::any(); }

Result<int> run_releases_command(const CommandContext& ctx, const std::any&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, "/api/v1/releases", release_columns()));
  return 0;
}

std::span<const Column> release_columns() {
  // Static storage, because the returned span still points at this array after the function has
  // returned.
  static constexpr Column kColumns[] = {
      {"AGENT KIND", "agent_kind"}, {"REVISION", "revision"}, {"ROLLOUT", "rollout_id"}, {"SET", "set_at"}};
  return kColumns;
}

}  // namespace wick
