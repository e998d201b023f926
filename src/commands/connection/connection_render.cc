/*
 * Turns replies about connections and their runs into table rows or a block of fields. A row
 * function first adds the members its columns need to a copy of the item, then hands that copy to
 * the shared cell code. The headers come from the same column array, so headings and cells keep
 * one order. The show text is built inside a callback given to the shared reply printer.
 */
#include "commands/connection/connection_render.h"

#include <string>
#include <vector>

#include "commands/connection/shared/connection_run_text.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/member_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

namespace {

// "last" and "held" are filled in by connection_list_row; a key renamed here must be renamed there
// too.
constexpr Column kConnectionListColumns[] = {{"NAME", "name"},       {"KIND", "kind"},     {"KEYS", "label_keys"},
                                             {"ENABLED", "enabled"}, {"LAST RUN", "last"}, {"HELD", "held"}};
constexpr Column kConnectionRunColumns[] = {
    {"ID", "id"},         {"TRIGGER", "trigger"},   {"STATE", "state"},       {"HOSTS", "hosts"},
    {"AGENTS", "agents"}, {"EXCEEDED", "exceeded"}, {"CREATED", "created_at"}};

}  // namespace

std::vector<std::string> connection_list_headers() { return column_headers(kConnectionListColumns); }

TableRow connection_list_row(const Json& connection) {
  const Json derived = with_derived_members_of_item(connection, [](Json& item) {
    Json last = nested_member(item, "last_run", "state");
    // Any object counts as a held run, even an empty one; null, a text or no member does not.
    const bool held = member_or_null(item, "held_run").is_object();
    item["last"] = std::move(last);
    item["held"] = held;
  });
  return row_cells(derived, kConnectionListColumns);
}

std::vector<std::string> connection_run_headers() { return column_headers(kConnectionRunColumns); }

TableRow connection_run_row(const Json& run) {
  const Json derived = with_derived_members_of_item(run, [](Json& item) {
    // The effect's counts replace members of the same name: a run with "hosts": 99 and no effect
    // shows a dash.
    Json agents = nested_member(item, "effect", "agents_changed");
    Json hosts = nested_member(item, "effect", "hosts_changed");
    item["agents"] = std::move(agents);
    item["hosts"] = std::move(hosts);
  });
  return row_cells(derived, kConnectionRunColumns);
}

Status render_connection(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    const bool credential_set = member_or_null(reply, "credential_set") == Json(true);
    const std::vector<DetailPair> fields{
        {"connection", field_text(reply, "name")},
        {"kind", field_text(reply, "kind")},
        {"config", member_json_text(reply, "config")},
        // The en dash tells "not set" apart from a missing member.
        {"credential", credential_set ? "set" : "\u2013"},
        {"label keys", field_text(reply, "label_keys")},
        {"limits", member_json_text(reply, "limits")},
        {"enabled", field_text(reply, "enabled")},
    };
    std::string text = format_fields(fields);
    const Json& held_run = member_or_null(reply, "held_run");
    const Json& last_run = member_or_null(reply, "last_run");
    if (held_run.is_object()) text += "\nheld run:\n" + format_connection_run(held_run);
    // A last run that is the held run is shown once, as the held run.
    if (last_run.is_object() && member_or_null(last_run, "id") != member_or_null(held_run, "id")) {
      // With no held run its id reads as null, so a last run "r2" is shown, but one without an id
      // is not.
      text += "\nlast run:\n" + format_connection_run(last_run);
    }
    return text;
  });
}

Status render_document(const CommandContext& ctx, const Json& reply) { return print_json(ctx, reply); }

}  // namespace wick
