/*
 * Prints replies that several commands have in common. Single results are built as text in a
 * lambda and passed to the shared frame along with the raw reply; the record list is described by
 * columns alone.
 */
#include "commands/render_connections.h"

#include <string>

#include "commands/push_effect_text.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_created_id(const CommandContext& ctx, const Json& reply) {
  // An id that is missing or not a string gives an empty line: {"id": 17} prints just the newline.
  return render_reply(ctx, reply, [&] { return member_string(reply, "id") + "\n"; });
}

Status render_push_effect(const CommandContext& ctx, const Json& reply, bool held) {
  return render_reply(ctx, reply, [&] {
    std::string text = format_push_effect(member_or_null(reply, "effect"));
    // The caller decides this; limits listed in the reply's "exceeded" add no line by themselves.
    if (held) {
      text += "would be held: exceeds " + value_text(member_or_null(reply, "exceeded")) +
              " (decided by " + field_text(reply, "approver") + ")\n";
    }
    return text;
  });
}

Status render_inventory_records(const CommandContext& ctx, const Json& reply) {
  // Each pair is a heading and the item member shown below it.
  static constexpr Column kColumns[] = {{"KEY", "key"},
                                        {"HOST", "host"},
                                        {"LABELS", "labels"},
                                        {"AGENTS", "agents"},
                                        {"LAST SEEN", "last_seen_at"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
