/*
 * Supplies the columns of the catalog search and prints one plug-in as text. The plug-in's text
 * starts with a block of fields, followed by an options table built from the schema's properties
 * and by the sample, each left out when the reply has nothing usable for it. Members are looked up
 * leniently and their types tested, so an odd reply yields placeholders or blanks.
 */
#include "commands/catalog/catalog_render.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/indented_lines.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"

namespace wick {

// The span refers to a static array, so callers may keep it.
std::span<const Column> catalog_search_columns() {
  static constexpr Column kColumns[] = {{"SECTION", "section"},
                                        {"PLUGIN", "plugin"},
                                        {"SINCE", "since"},
                                        {"DEPRECATED", "deprecated"},
                                        {"DESCRIPTION", "description"}};
  return kColumns;
}

namespace {

// Up to the first line feed, a carriage return before it dropped.
std::string first_line(std::string_view text) {
  // Without a line feed, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return std::string(text);
}

// One row of the options table. A missing type shows as "-", while an empty string leaves the cell
// blank; a type list such as ["string", "null"] reads "string,null".
TableRow option_row(const std::string& name, const Json& property, const std::vector<std::string>& required) {
  const Json& type = member_or_null(property, "type");
  const Json& default_value = member_or_null(property, "default");
  const Json& description = member_or_null(property, "description");
  std::string default_text = "-";
  // A string default is shown without quotes and other values as compact JSON, so false and
  // "false" look the same. Null counts as no default.
  if (default_value.is_string()) {
    default_text = default_value.get<std::string>();
  } else if (!default_value.is_null()) {
    default_text = to_json_compact(default_value);
  }
  return {name, type.is_string() ? type.get<std::string>() : value_text(type),
          std::ranges::find(required, name) != required.end() ? "yes" : "-", std::move(default_text),
          description.is_string() ? first_line(description.get_ref<const std::string&>()) : std::string()};
}

// Expects "properties" to be an object, which the caller tests first.
std::string options_table(const Json& schema) {
  static const std::vector<std::string> kHeaders{"OPTION", "TYPE", "REQUIRED", "DEFAULT", "DESCRIPTION"};
  const std::vector<std::string> required = string_items(member_or_null(schema, "required"));
  std::vector<TableRow> rows;
  for (const auto& [name, property] : member_or_null(schema, "properties").items()) {
    rows.push_back(option_row(name, property, required));
  }
  return format_table(kHeaders, rows);
}

}  // namespace

Status render_catalog_plugin(const CommandContext& ctx, const Json& reply, AgentKind kind, std::string_view version) {
  return render_reply(ctx, reply, [&] {
    // The section and plug-in names come from the reply, the kind and version from the caller, as
    // in "inputs.cpu (telegraf 1.30)".
    std::string text = format_fields({
        {"plugin", field_text(reply, "section") + "." + field_text(reply, "plugin") + " (" +
                       std::string(fmt_agent_kind(kind)) + " " + std::string(version) + ")"},
        {"description", field_lines(reply, "description"), LineFeeds::Keep},
        {"since", field_text(reply, "since")},
        {"deprecated", value_text(member_or_null(reply, "deprecated"))},
    });
    const Json& schema = member_or_null(reply, "schema");
    // An empty object still prints the table's header; an array or a missing schema drops the
    // whole section.
    if (member_or_null(schema, "properties").is_object()) {
      text += "\noptions:\n";
      append_indented_lines(options_table(schema), text);
    }
    const Json& sample = member_or_null(reply, "sample");
    // An empty sample would leave a heading with nothing under it.
    if (sample.is_string() && !sample.get_ref<const std::string&>().empty()) {
      text += "\nsample:\n";
      append_indented_lines(sample.get_ref<const std::string&>(), text);
    }
    return text;
  });
}

}  // namespace wick
