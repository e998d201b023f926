/*
 * Prints the reply of `inventory records` as a table, by handing it to render_items with fixed
 * pairs of heading and reply key in display order.
 */
#include "commands/inventory/inventory_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_inventory_records(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"KEY", "key"},
                                        {"HOST", "host"},
                                        {"LABELS", "labels"},
                                        {"AGENTS", "agents"},
                                        {"LAST SEEN", "last_seen_at"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
