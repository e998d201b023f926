/*
 * Turns target-set replies into text: column lists for the listings, a field block with a table
 * for a set, and marked lines for a diff. The set and diff renderers pass render_reply a callback
 * that builds their text. The targets table takes two passes, one to collect the attribute names
 * and one to build a row per target from that same list, so that cells line up with headers.
 */
#include "commands/targets/targets_render.h"

#include <set>
#include <span>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

// A source that starts with a slash is a path into nested objects: "/version/count" finds 2 in
// {"version": {"version": 4, "count": 2}}. The array is static because the returned span only
// points at it.
std::span<const Column> target_set_columns() {
  static constexpr Column kColumns[] = {{"NAME", "name"},
                                        {"OWNER", "owner"},
                                        {"SOURCE", "source"},
                                        {"CONNECTION", "connection"},
                                        {"VERSION", "/version/version"},
                                        {"TARGETS", "/version/count"},
                                        {"USES", "uses"}};
  return kColumns;
}

Status render_target_set(const CommandContext& ctx, const Json& reply, bool with_version) {
  return render_reply(ctx, reply, [&] {
    // Timestamps are shown as the server wrote them.
    std::vector<DetailPair> fields;
    if (with_version) {
      // For a kept version, "version" is the number itself; in the other branch it is an object,
      // hence the path "/version/version" there.
      fields.push_back({"version", field_text(reply, "version")});
      fields.push_back({"targets", field_text(reply, "count")});
      fields.push_back({"created", field_text(reply, "created_at")});
    } else {
      fields.push_back({"name", field_text(reply, "name")});
      fields.push_back({"owner", field_text(reply, "owner")});
      fields.push_back({"source", field_text(reply, "source")});
      fields.push_back({"connection", field_text(reply, "connection")});
      fields.push_back({"version", field_text(reply, "/version/version")});
      fields.push_back({"targets", field_text(reply, "total")});
      fields.push_back({"uses", field_text(reply, "uses")});
      // A null or absent held_run prints as "-", so the line is there either way.
      fields.push_back({"held run", field_text(reply, "/held_run/id")});
    }
    // The field block already ends its last line, so this newline makes the empty line before the
    // table.
    return format_fields(fields) + "\n" + format_targets(member_or_null(reply, "targets"));
  });
}

std::span<const Column> target_version_columns() {
  static constexpr Column kColumns[] = {
      {"VERSION", "version"}, {"TARGETS", "count"}, {"RUN", "run_id"}, {"CREATED", "created_at"}};
  return kColumns;
}

Status render_target_diff(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    std::string text = "v" + field_text(reply, "against") + " \u2192 v" + field_text(reply, "version") + "\n";
    // Appends one line per element of the named list. A member that is absent or not an array adds
    // nothing, so a diff without changes is just its "v3 → v4" line.
    auto each = [&](std::string_view member, auto line) {
      const Json& list = member_or_null(reply, member);
      if (!list.is_array()) return;
      for (const Json& element : list) text += line(element) + "\n";
    };
    // Attributes print as name=value pairs joined by commas, and an empty object prints as "-": a
    // removed k2 with no attributes gives "- k2 -".
    each("added", [](const Json& t) { return "+ " + field_text(t, "key") + " " + field_text(t, "attrs"); });
    each("removed", [](const Json& t) { return "- " + field_text(t, "key") + " " + field_text(t, "attrs"); });
    each("changed", [](const Json& c) {
      const Json& before = member_or_null(c, "before");
      const Json& after = member_or_null(c, "after");
      // The key comes from the "after" side alone. If "before" is absent its attributes show as
      // "-", as in "~ t1 - → rack=8".
      return "~ " + field_text(after, "key") + " " + field_text(before, "attrs") + " \u2192 " +
             field_text(after, "attrs");
    });
    return text;
  });
}

// The counts and the version sit under the run's effect, while id, trigger, state and creation
// time are its own members.
std::span<const Column> target_run_columns() {
  static constexpr Column kColumns[] = {{"RUN", "id"},
                                        {"TRIGGER", "trigger"},
                                        {"STATE", "state"},
                                        {"TARGETS", "/effect/targets/count"},
                                        {"ADDED", "/effect/targets/added"},
                                        {"REMOVED", "/effect/targets/removed"},
                                        {"VERSION", "/effect/targets/version"},
                                        {"CREATED", "created_at"}};
  return kColumns;
}

// Yields three cells plus one per entry of attribute_columns, in that order, even when attrs is
// absent; the caller's headers must use the same list.
TableRow target_row(const Json& target, const std::vector<std::string>& attribute_columns) {
  TableRow row = {field_text(target, "key"), field_text(target, "address"), field_text(target, "name")};
  const Json& attrs = member_or_null(target, "attrs");
  for (const auto& column : attribute_columns) {
    const Json& value = member_or_null(attrs, column);
    // With {"region": "eu", "rack": 7, "empty": ""} the cells are "eu", "-" and "": an empty
    // string stays empty and is not shown as absent.
    row.push_back(value.is_string() ? value.get<std::string>() : "-");
  }
  return row;
}

std::string format_targets(const Json& targets) {
  // The set drops duplicates and sorts by bytes, so "Z" comes before "b".
  std::set<std::string> names;
  if (targets.is_array()) {
    for (const Json& target : targets) {
      const Json& attrs = member_or_null(target, "attrs");
      // Such a target adds no columns but still gets its row in the second pass.
      if (!attrs.is_object()) continue;
      for (const auto& [name, value] : attrs.items()) names.insert(name);
    }
  }
  const std::vector<std::string> columns(names.begin(), names.end());

  std::vector<std::string> headers{"KEY", "ADDRESS", "NAME"};
  // Only the header is upper-cased; `columns` keeps the original spelling because target_row looks
  // the values up by it. Attributes "rack" and "RACK" therefore stay two columns under the same
  // heading.
  for (const std::string& name : columns) headers.push_back(upper_case(name));
  std::vector<TableRow> rows;
  if (targets.is_array()) {
    // No element is skipped here: one that is not an object becomes a row of "-" cells.
    for (const Json& target : targets) rows.push_back(target_row(target, columns));
  }
  return format_table(headers, rows);
}

}  // namespace wick
