/*
 * Prints a zones reply by handing render_items a fixed set of columns, and returns the Status it
 * gives.
 */
#include "commands/zone/zone_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_zones(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"ID", "id"}, {"CIDR", "cidr"}, {"LABELS", "labels"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
