/*
 * Pairs each heading of the service account table with the reply field it shows and leaves the
 * output to `render_items`.
 */
#include "commands/service_account/service_account_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_service_accounts(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "id"}, {"NAME", "name"}, {"OWNER", "owner"}, {"CREATED", "created_at"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
