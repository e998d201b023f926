/*
 * Turns replies about hosts into text. Each renderer passes render_reply the reply and a function
 * that builds the text, so the choice between JSON and text is made in one place. Members are read
 * leniently: a missing or null one shows as "-" or as a table with just its header, and does not
 * fail the command.
 */
#include "commands/host/host_render.h"

#include <string>
#include <vector>

#include "commands/agent/shared/agent_rows.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/indented_lines.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"

namespace wick {

namespace {

// Pairs of heading and reply member, in the order the table shows them.
constexpr Column kHostColumns[] = {
    {"NAME", "name"}, {"KIND", "kind"}, {"OWNER", "owner"}, {"LAST SEEN", "last_seen_at"}, {"LABELS", "labels"}};

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const Column> host_columns() { return kHostColumns; }

Status render_host(const CommandContext& ctx, const Json& reply, const Json& matches) {
  static constexpr Column kLabelColumns[] = {
      {"KEY", "key"}, {"VALUE", "value"}, {"SOURCE", "source"}, {"EFFECTIVE", "effective"}};
  static constexpr Column kMatchColumns[] = {
      {"PATH", "path"}, {"KIND", "kind"}, {"AGENT KIND", "agent_kind"}, {"PRECEDENCE", "precedence"}};
  return render_reply(ctx, reply, [&] {
    std::string text = format_fields({
        {"name", field_text(reply, "name")},
        {"kind", field_text(reply, "kind")},
        {"owner", field_text(reply, "owner")},
        {"last seen", time_text(reply, "last_seen_at")},
    });
    text += "\nlabels:\n";
    // Without label_sources this still appends the header line, so the sections keep their places.
    append_indented_lines(table_of_items(member_or_null(reply, "label_sources"), kLabelColumns), text);
    text += "\nagents:\n";
    append_indented_lines(render_agent_rows(member_or_null(reply, "agents")), text);
    text += "\nmatching spec objects:\n";
    append_indented_lines(table_of_items(member_or_null(matches, "items"), kMatchColumns), text);
    return text;
  });
}

Status render_host_labels(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    // Labels {"a": "b=c", "x": ""} print as "a=b=c,x=-": an empty value shows as "-".
    return field_text(reply, "name") + ": " + value_text(member_or_null(reply, "labels")) + "\n";
  });
}

Status render_owner_change(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    // Items that are not texts are skipped: ["a", 3, "b"] gives a count of 2 and two lines. Taking
    // the count from this list keeps it equal to the lines below.
    const std::vector<std::string> hosts = string_items(member_or_null(reply, "hosts"));
    std::string text = "owner changed on " + std::to_string(hosts.size()) + " host(s)\n";
    for (const std::string& host : hosts) text += "  " + single_line(host) + "\n";
    return text;
  });
}

}  // namespace wick
