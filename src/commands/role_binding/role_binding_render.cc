/*
 * Prints a reply of role bindings through render_items, with a fixed table that pairs each heading
 * with the reply key it shows.
 */
#include "commands/role_binding/role_binding_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_role_bindings(const CommandContext& ctx, const Json& reply) {
  // The same pairs in the same order as role_binding_columns().
  static constexpr Column kColumns[] = {
      {"ID", "id"},         {"SUBJECT", "subject_kind"}, {"SUBJECT ID", "subject_id"},
      {"ROLE", "role"},     {"SCOPE", "scope"},          {"EXPIRES", "expires_at"},
      {"EXPIRED", "expired"}, {"REVIEW DUE", "review_due"}, {"REVIEWED", "reviewed_at"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
