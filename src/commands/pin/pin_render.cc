/*
 * Turns the server's pin objects into text: table rows for `pin list` and one line for a created
 * pin.
 */
#include "commands/pin/pin_render.h"

#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

// The order must match the cells of pin_row, which are paired with these by position.
std::vector<std::string> pin_headers() {
  return {"ID", "REVISION", "TARGET", "AGENTS", "ACTIVE", "FROM", "UNTIL", "REASON"};
}

// A string `agent_id` makes the target "agent ag-1"; when it is null or absent, the target is the
// kinds followed by the selector. Absent members do not fail: a pin without a revision shows
// "rnull".
TableRow pin_row(const Json& pin) {
  const Json& agent_id = member_or_null(pin, "agent_id");
  const std::string target = agent_id.is_string() ? "agent " + agent_id.get<std::string>()
                                                  : value_text(member_or_null(pin, "agent_kinds")) + " " +
                                                        selector_text(member_or_null(pin, "selector"));
  return {field_text(pin, "id"),
          "r" + member_json_text(pin, "revision"),
          target,
          value_text(member_or_null(pin, "agents")),
          value_text(member_or_null(pin, "active_now")),
          time_text(pin, "starts_at"),
          time_text(pin, "expires_at"),
          field_text(pin, "reason")};
}

Status render_pin_created(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    return "pin " + field_text(reply, "id") + " to r" + member_json_text(reply, "revision") + ": " +
           value_text(member_or_null(reply, "agents")) + " agent(s)\n";
  });
}

}  // namespace wick
