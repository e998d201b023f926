/*
 * Prints a reply of audit sinks through render_items, with six columns that each pair a title with
 * a JSON key, such as `CURSOR` with `cursor_seq`.
 */
#include "commands/audit/audit_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_audit_sinks(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"ID", "id"},         {"KIND", "kind"},
                                        {"CONFIG", "config"}, {"CURSOR", "cursor_seq"},
                                        {"LAG", "lag"},       {"LAST ERROR", "last_error"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
