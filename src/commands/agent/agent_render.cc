/*
 * Builds the terminal text for replies about agents. Most printers hand render_reply a callback
 * that assembles the text from fields and tables; the configuration printer chooses between JSON
 * and text itself. Members are looked up through helpers that stand in null for a missing one, so
 * an incomplete reply still gives a text with placeholders. The column functions print nothing and
 * only lend out static tables that pair a heading with a member name.
 */
#include "commands/agent/agent_render.h"

#include <span>
#include <vector>

#include "commands/agent/shared/agent_rows.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/member_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

// The longest label, "pending approval", is always present.
constexpr std::size_t kLabelWidth = 16;

// The suffix is added only when `reason` holds a string. "degraded" with the message "disk full"
// and the opening ": " gives "degraded: disk full"; a null or missing message leaves "degraded"
// alone.
std::string with_text_suffix(const Json& agent, const char* field, const char* reason, const char* open,
                             const char* close) {
  std::string text = field_text(agent, field);
  const Json& extra = member_or_null(agent, reason);
  if (extra.is_string()) text += open + extra.get<std::string>() + close;
  return text;
}

// The first `count` characters of a text (all of it when shorter).
std::string first_chars(const std::string& text, std::size_t count) {
  // Counting is done on decoded characters and not on bytes, so the cut cannot fall inside a
  // multi-byte character.
  const std::u32string chars = decode_utf8(text);
  // The early return also guards the loop below, which indexes `count` characters without a check
  // of its own.
  if (chars.size() <= count) return text;
  std::string out;
  for (std::size_t i = 0; i < count; ++i) append_utf8(out, chars[i]);
  return out;
}

bool is_true(const Json& agent, const char* field) {
  // The type is tested before the value is taken, so a missing member, a number or the string
  // "true" all count as false.
  const Json& v = member_or_null(agent, field);
  return v.is_boolean() && v.get<bool>();
}

}  // namespace

Status render_agents_summary(const CommandContext& ctx, const Json& reply, const std::vector<std::string>& by) {
  return render_reply(ctx, reply, [&] {
    std::vector<std::string> headers;
    // Only the heading is upper-cased; the lookup in each group below uses the key as given.
    for (const std::string& key : by) headers.push_back(upper_case(key));
    headers.push_back("AGENTS");
    std::vector<TableRow> rows;
    const Json& groups = member_or_null(reply, "groups");
    // Without an array of groups the table has its headings but no rows, and the total line still
    // follows.
    if (groups.is_array()) {
      for (const Json& group : groups) {
        TableRow row;
        const Json& group_key = member_or_null(group, "key");
        // Cells follow the order of `by`, as the headings do, which keeps them under the right
        // column. A key the group lacks still fills its cell, so the later ones do not shift.
        for (const std::string& key : by) row.push_back(value_text(member_or_null(group_key, key)));
        row.push_back(value_text(member_or_null(group, "count")));
        rows.push_back(std::move(row));
      }
    }
    // The total is the reply's own figure and is not summed from the rows, so the two can differ.
    return format_table(headers, rows) + "total: " + value_text(member_or_null(reply, "total")) + "\n";
  });
}

Status render_agent(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return format_agent(reply); });
}

Status render_agent_config(const CommandContext& ctx, const Json& reply) {
  if (ctx.json) return print_json(ctx, reply);
  // The configuration is the agent's own file, its lines as they are: no
  // line end is added.
  const Json& content = member_or_null(reply, "content");
  // Content that is not a string prints as empty text; get_ref is reached only after the type
  // test.
  return print_saved_content(ctx, content.is_string() ? content.get_ref<const std::string&>() : std::string());
}

Status render_agent_pipeline(const CommandContext& ctx, const Json& reply) {
  // Each pair is a heading and the member its cells are read from. The arrays are static, so the
  // callback can use them without capturing them.
  static constexpr Column kComponentColumns[] = {
      {"ID", "id"}, {"SECTION", "section"}, {"TYPE", "component_type"}, {"INSTANCE", "instance_key"}};
  static constexpr Column kEdgeColumns[] = {{"SOURCE", "source"}, {"OUTPUT", "output"}, {"TARGET", "target"}};
  return render_reply(ctx, reply, [&] {
    std::string text = format_fields({
        {"artifact", field_text(reply, "artifact_hash")},
        {"history", field_text(reply, "history_status")},
        // The sample time is shown as recorded, fractions included.
        {"latest sample", field_text(reply, "latest_sample_at")},
    });
    text += table_of_items(nested_member(reply, "topology", "components"), kComponentColumns);
    text += "\nedges:\n";
    text += table_of_items(nested_member(reply, "topology", "edges"), kEdgeColumns);
    return text;
  });
}

namespace {

// "{output_id}={sent_events_total}" per output, joined with one space.
std::string outputs_text(const Json& component) {
  const Json& outputs = member_or_null(component, "outputs");
  // A component without an output array gets an empty text, not an error.
  if (!outputs.is_array()) return {};
  std::string text;
  for (const Json& output : outputs) {
    const Json& sent = member_or_null(output, "sent_events_total");
    // Each entry adds at least "=", so the text is non-empty after the first one and the separator
    // goes exactly between entries.
    if (!text.empty()) text += ' ';
    text += member_string(output, "output_id");
    text += '=';
    // A string count goes in without quotes and everything else as compact JSON: 42 gives
    // "out=42", and a missing count gives "=null" when the id is missing too.
    text += sent.is_string() ? sent.get<std::string>() : to_json_compact(sent);
  }
  return text;
}

}  // namespace

Status render_agent_live(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "component_id"}, {"TYPE", "on_type"}, {"RECEIVED", "received"}, {"SENT", "sent"}, {"OUTPUTS", "outs"}};
  return render_reply(ctx, reply, [&] {
    const Json& result = member_or_null(reply, "result");
    std::string text = format_fields({
        {"state", field_text(reply, "state")},
        {"version", field_text(result, "version")},
        {"error", field_text(reply, "error")},
    });
    // Table columns read direct members, but the counters lie under "metrics" and the outputs in a
    // list, so each component gets three flat members first. All three values are copied out
    // before the first assignment, so they come from the component as received and stay valid
    // while it changes. A member already named "outs", "received" or "sent" is overwritten.
    const Json components = with_derived_members(member_or_null(result, "components"), [](Json& c) {
      std::string outs = outputs_text(c);
      Json received = nested_member(c, "metrics", "received_events_total");
      Json sent = nested_member(c, "metrics", "sent_events_total");
      c["outs"] = std::move(outs);
      c["received"] = std::move(received);
      c["sent"] = std::move(sent);
    });
    return text + table_of_items(components, kColumns);
  });
}

Status render_restart(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return "restart requested (" + field_text(reply, "id") + ")\n"; });
}

// The array is static because the span only points at it; a local array would be gone when the
// caller reads it. The same holds for the other column functions.
std::span<const Column> agent_unit_columns() {
  static constexpr Column kColumns[] = {{"COMPONENT", "component_id"}, {"UNIT", "unit_id"},
                                        {"TYPE", "unit_type"},         {"STATE", "state"},
                                        {"UPDATED", "updated_at"},     {"MESSAGE", "message"}};
  return kColumns;
}

std::span<const Column> agent_log_columns() {
  static constexpr Column kColumns[] = {
      {"TIME", "ts"}, {"LEVEL", "level"}, {"SOURCE", "source"}, {"INSTANCE", "instance_key"}, {"MESSAGE", "message"}};
  return kColumns;
}

std::span<const Column> agent_event_columns() {
  static constexpr Column kColumns[] = {
      {"TIME", "ts"}, {"FIELD", "field"}, {"FROM", "from"}, {"TO", "to"}, {"DETAIL", "detail"}};
  return kColumns;
}

Status render_action_queued(const CommandContext& ctx, const Json& reply) {
  return render_reply(
      ctx, reply, [&] { return "queued " + field_text(reply, "type") + " action " + field_text(reply, "id") + "\n"; });
}

// The host is the one the user typed; a "host" member in the reply is not looked at.
Status render_diagnostics_request(const CommandContext& ctx, const Json& reply, std::string_view host) {
  return render_reply(ctx, reply, [&] {
    return "requested diagnostics " + field_text(reply, "id") + " from " + std::string(host) + "\n";
  });
}

std::span<const Column> diagnostics_columns() {
  static constexpr Column kColumns[] = {
      {"ACTION", "action_id"}, {"STATE", "state"}, {"SIZE", "size"}, {"REQUESTED", "requested_at"}, {"ERROR", "error"}};
  return kColumns;
}

Status render_bundle_download(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    // The size is written as JSON text, so a reply without one reads "(null bytes)".
    return "wrote " + field_text(reply, "file") + " (" + member_json_text(reply, "size") + " bytes)\n";
  });
}

// Revision 4 with the hash "abcdef0123456789" gives "r4 abcdef012345", the hash cut to 12
// characters. With a revision but no hash the result is "r4 -".
std::string format_revision_ref(const Json& ref) {
  const Json& hash = member_or_null(ref, "hash");
  std::string hash_text = hash.is_string() ? first_chars(hash.get<std::string>(), 12) : "-";
  // The condition asks whether there is a revision, not whether it is nonzero, so revision 0
  // prints as "r0".
  if (auto revision = int64_value(member_or_null(ref, "revision"))) {
    return "r" + std::to_string(*revision) + " " + hash_text;
  }
  return hash_text;
}

std::string format_agent(const Json& agent) {
  // These lines appear for every record, whatever it lacks. The quarantine reason is read only
  // when "quarantined" is the boolean true; otherwise the line says "no" even if a reason is
  // present.
  std::vector<DetailPair> pairs = {
      {"host", field_text(agent, "host_name")},
      {"kind", field_text(agent, "kind")},
      {"version", field_text(agent, "version")},
      {"id", field_text(agent, "id")},
      {"external id", field_text(agent, "external_id")},
      {"health", with_text_suffix(agent, "health", "health_message", ": ", "")},
      {"sync", with_text_suffix(agent, "sync", "sync_reason", " (", ")")},
      {"desired", format_revision_ref(member_or_null(agent, "desired"))},
      {"served", format_revision_ref(member_or_null(agent, "served"))},
      {"applied", format_revision_ref(member_or_null(agent, "applied"))},
      {"assurance", field_text(agent, "assurance")},
      {"identity", field_text(agent, "identity_subject")},
      {"pending approval", value_text(member_or_null(agent, "pending_approval"))},
      {"quarantined", is_true(agent, "quarantined") ? "yes: " + field_text(agent, "quarantine_reason") : "no"},
      {"last seen", time_text(agent, "last_seen_at")},
      {"source ip", field_text(agent, "last_source_ip")},
  };
  // The null test covers a member that is absent and one that is explicitly null; both leave the
  // line out.
  if (!member_or_null(agent, "pin_id").is_null()) pairs.push_back({"pin", field_text(agent, "pin_id")});
  if (!member_or_null(agent, "rollout_id").is_null()) pairs.push_back({"rollout", field_text(agent, "rollout_id")});
  const Json& flags = member_or_null(agent, "flags");
  // Only an object or array with something in it earns a line, so {}, [] and a plain value such as
  // true add none.
  if ((flags.is_object() || flags.is_array()) && !flags.empty()) pairs.push_back({"flags", value_text(flags)});
  // The optional labels are shorter than the fixed width, so their presence does not move the
  // value column. A longer label needs a larger kLabelWidth.
  return format_aligned_fields(pairs, kLabelWidth);
}

}  // namespace wick
