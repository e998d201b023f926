/*
 * Prints a token listing reply through render_items, with a fixed table of columns that pairs each
 * heading with the reply member it shows.
 */
#include "commands/token/token_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_tokens(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "id"},         {"NAME", "name"},          {"PREFIX", "prefix"},
      {"OWNER", "owner"},   {"ROLES", "roles"},        {"EXPIRES", "expires_at"},
      {"LAST USED", "last_used_at"}, {"REVOKED", "revoked"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
