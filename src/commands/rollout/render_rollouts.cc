/*
 * Turns the server's replies on releases, rollouts and pins into tables or single lines. Each
 * printer hands the reply to render_items or render_reply, the latter together with a lambda that
 * builds the text, and the small helpers above them make the cells that need more than one member.
 * Missing members don't stop the printing: most cells then show "-", while numbers written behind
 * a prefix show "null".
 */
#include "commands/rollout/render_rollouts.h"

#include <string>
#include <vector>

#include "commands/rollout/rollout_text.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

namespace {

// "r{from} → r{to}" of a rollout.
std::string revisions_text(const Json& rollout) {
  // A missing revision shows as the JSON text null, so a rollout without either gives "rnull →
  // rnull".
  return "r" + member_json_text(rollout, "from_revision") + " \u2192 r" + member_json_text(rollout, "to_revision");
}

// The name of the stage the rollout is in; "-" when its index is no valid
// position in the stages.
std::string current_stage_text(const Json& rollout) {
  // Holds a value only for an integer member: 0.0 gives none, as does a missing one.
  const auto index = int64_value(member_or_null(rollout, "current_stage"));
  const Json& stages = member_or_null(rollout, "stages");
  // The index is tested for presence before it is read, and stages for being an array before its
  // size is used. With two stages, index 1 passes and index 2 fails on 2 >= 2.
  if (!index || *index < 0 || !stages.is_array() || static_cast<std::uint64_t>(*index) >= stages.size()) {
    return "-";
  }
  // A valid index can still give "-", when the stage has no name.
  return field_text(stages[static_cast<std::size_t>(*index)], "name");
}

// The cells must stay in the order of the headers in render_pins.
TableRow pin_row(const Json& pin) {
  const Json& agent_id = member_or_null(pin, "agent_id");
  // A string agent_id means the pin is for one agent, as in "agent ag-1". Otherwise the target is
  // the kinds and the selector: "vector,telegraf (all hosts)" for two kinds with the empty
  // selector {}.
  const std::string target =
      agent_id.is_string() ? "agent " + agent_id.get<std::string>()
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

}  // namespace

// Each column reads one member, so render_items can do this table without row code of its own.
Status render_releases(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"AGENT KIND", "agent_kind"},
                                        {"REVISION", "revision"},
                                        {"ROLLOUT", "rollout_id"},
                                        {"SET", "set_at"}};
  return render_items(ctx, reply, kColumns);
}

Status render_rollouts(const CommandContext& ctx, const Json& reply) {
  static const std::vector<std::string> kHeaders{"ROLLOUT",   "AGENT KIND", "STATE",
                                                 "REVISIONS", "STAGE",      "CREATED"};
  return render_reply(ctx, reply, [&] {
    // A reply without items gives no rows, and the table is then its header line alone. The cells
    // follow the order of kHeaders.
    return format_table(kHeaders, rows_of(member_or_null(reply, "items"), [](const Json& rollout) {
                          return TableRow{"RO-" + member_json_text(rollout, "number"),
                                          field_text(rollout, "agent_kind"),
                                          field_text(rollout, "state"),
                                          revisions_text(rollout),
                                          current_stage_text(rollout),
                                          time_text(rollout, "created_at")};
                        }));
  });
}

Status render_rollout(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return format_rollout(reply); });
}

// Reads the kind and both revisions from the reply, so whoever passes one with members left out
// gets "-" or "null" in the line.
Status render_rollout_started(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    return "started RO-" + member_json_text(reply, "number") + " (" + field_text(reply, "agent_kind") +
           ") " + revisions_text(reply) + "\n";
  });
}

// Without a number the line begins with "RO-null".
Status render_rollout_state(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    return "RO-" + member_json_text(reply, "number") + ": " + field_text(reply, "state") + "\n";
  });
}

Status render_pins(const CommandContext& ctx, const Json& reply) {
  static const std::vector<std::string> kHeaders{"ID",     "REVISION", "TARGET", "AGENTS",
                                                 "ACTIVE", "FROM",     "UNTIL",  "REASON"};
  // pin_row needs nothing but the pin, so it is passed by name instead of in a lambda.
  return render_reply(ctx, reply,
                      [&] { return format_table(kHeaders, rows_of(member_or_null(reply, "items"), pin_row)); });
}

// Gives one line such as "pin p4 to r40: 3 agent(s)".
Status render_pin_created(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    return "pin " + field_text(reply, "id") + " to r" + member_json_text(reply, "revision") + ": " +
           value_text(member_or_null(reply, "agents")) + " agent(s)\n";
  });
}

}  // namespace wick
