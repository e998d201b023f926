/*
 * Prints the items of a releases reply as a table by handing render_items the reply and a fixed
 * list of heading and member pairs.
 */
#include "commands/releases/releases_render.h"

#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_releases(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"AGENT KIND", "agent_kind"},
                                        {"REVISION", "revision"},
                                        {"ROLLOUT", "rollout_id"},
                                        {"SET", "set_at"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
