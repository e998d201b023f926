/*
 * Prints the items of a reply as the table of audit events, pairing each header with the member
 * that fills it, and returns the status of render_items.
 */
#include "commands/audit/shared/render_audit_events.h"

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_audit_events(const CommandContext& ctx, const Json& reply) {
  // Static storage keeps the columns valid after the call too.
  static constexpr Column kColumns[] = {{"SEQ", "seq"},
                                        {"TIME", "ts"},
                                        {"ACTOR", "actor_id"},
                                        {"ACTION", "action"},
                                        {"OBJECT", "object_kind"},
                                        {"ID", "object_id"},
                                        {"DETAILS", "details"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
