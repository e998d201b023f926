/*
 * Prints the members listing through `render_items` with seven columns; `member_columns()` in
 * user_family.cc holds its own copy, which a change here does not reach.
 */
#include "commands/user/user_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_members(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "id"},       {"KIND", "kind"},   {"NAME", "display_name"}, {"SUBJECT", "subject"},
      {"EMAIL", "email"}, {"TEAMS", "teams"}, {"DISABLED", "disabled"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
