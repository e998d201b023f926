/*
 * Lays out teams for text output: the columns of the list, and a single team as a block of fields
 * followed by a table of its members.
 */
#include "commands/team/team_render.h"

#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

std::span<const Column> team_columns() {
  // Static storage keeps the returned span valid after the call.
  static constexpr Column kColumns[] = {
      {"SLUG", "slug"}, {"NAME", "display_name"}, {"SOURCE", "source"}, {"EXTERNAL ID", "external_id"}, {"ID", "id"}};
  return kColumns;
}

Status render_team(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kMemberColumns[] = {
      {"MEMBER", "display_name"}, {"SUBJECT", "subject"}, {"EMAIL", "email"}, {"ID", "id"}};
  return render_reply(ctx, reply, [&] {
    const std::vector<DetailPair> fields{
        {"team", field_text(reply, "slug")},     {"name", field_text(reply, "display_name")},
        {"source", field_text(reply, "source")}, {"external id", field_text(reply, "external_id")},
        {"id", field_text(reply, "id")},
    };
    // A reply without members still gets the header row of the member table, and absent fields
    // show as "-".
    return format_fields(fields) + "\n" + table_of_items(member_or_null(reply, "members"), kMemberColumns);
  });
}

}  // namespace wick
