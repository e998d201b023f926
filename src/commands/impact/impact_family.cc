/*
 * Declares the repeatable --by option, reads it into an ImpactArgs carried in a std::any, then
 * posts the working copy's overlay for preview and renders the reply. The reader and the runner
 * must agree on the type inside the std::any, since std::any_cast throws on a mismatch.
 */
#include "commands/impact/impact_family.h"

#include <string>
#include <vector>

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "commands/impact/shared/impact_text.h"
#include "commands/validate/shared/preview_request.h"
#include "core/json.h"
#include "core/text.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "output/render_frame.h"

namespace wick {

void augment_impact_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::option("by").with_value_name("BY").repeated().split_at(',').with_help(
      "Group by these keys, e.g. owner,stage,version"));
}

Result<std::any> read_impact_command(const Matches& matches) { return std::any(ImpactArgs{matches.get_many("by")}); }

Result<int> run_impact_command(const CommandContext& ctx, const std::any& args) {
  const auto& a = std::any_cast<const ImpactArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, false));
  // Without --by the member is left out, not sent empty. Keys owner and stage travel as the single
  // string "owner,stage".
  if (!a.by.empty()) body["group_by"] = joined(a.by, ",");
  WICK_ASSIGN(Json reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, "/api/v1/preview/impact", body), ObjectRead{}));
  // The keys sent as group_by also choose the table columns.
  WICK_TRY(render_reply(ctx, reply, [&] { return format_impact(reply, a.by); }));
  return 0;
}

}  // namespace wick
