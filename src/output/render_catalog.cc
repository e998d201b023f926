/*
 * Turns catalog and usage replies into terminal text. Each renderer hands its reply to
 * render_reply or render_items, which print it as JSON or print the renderer's text; the
 * text-building lambdas run only in the second case. Those lambdas read members leniently through
 * member_or_null and check a value's type before using it as a string or array, so a reply lacking
 * optional parts loses a section or shows a filler instead of failing. Detail views put a field
 * block first and append their optional sections below it.
 */
#include "output/render_catalog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/indented_lines.h"
#include "output/render_frame.h"
#include "output/string_items.h"
#include "output/table.h"

namespace wick {

// The second string of a column names the item member it shows. JSON mode bypasses the columns and
// prints the whole reply.
Status render_catalog_search(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"SECTION", "section"},
                                        {"PLUGIN", "plugin"},
                                        {"SINCE", "since"},
                                        {"DEPRECATED", "deprecated"},
                                        {"DESCRIPTION", "description"}};
  return render_items(ctx, reply, kColumns);
}

namespace {

// Up to the first line feed, a carriage return before it dropped.
std::string first_line(std::string_view text) {
  // Without a line feed find() returns npos and substr keeps the whole text. "one\r\ntwo" becomes
  // "one\r" here and "one" after the next line.
  text = text.substr(0, text.find('\n'));
  // The emptiness test must come first, as back() on an empty view is undefined; a text that
  // starts with a line feed gets here empty.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return std::string(text);
}

// Builds the cells in the order of the headers in options_table, so the two must change together.
// `required` is the schema's list of names, searched once for each option.
TableRow option_row(const std::string& name, const Json& property, const std::vector<std::string>& required) {
  const Json& type = member_or_null(property, "type");
  const Json& default_value = member_or_null(property, "default");
  const Json& description = member_or_null(property, "description");
  std::string default_text = "-";
  // A string default is shown bare, without JSON quotes, so the string "5" and the number 5 look
  // alike. Other values appear as compact JSON, such as false or [1,2], and an absent or null
  // default keeps the "-".
  if (default_value.is_string()) {
    default_text = default_value.get<std::string>();
  } else if (!default_value.is_null()) {
    default_text = to_json_compact(default_value);
  }
  return {name,
          type.is_string() ? type.get<std::string>() : value_text(type),
          std::ranges::find(required, name) != required.end() ? "yes" : "-",
          std::move(default_text),
          description.is_string() ? first_line(description.get_ref<const std::string&>()) : std::string()};
}

// Expects "properties" to be an object, which render_catalog_plugin checks before calling.
// string_items drops entries of "required" that aren't strings, and a schema without that list
// marks no option as required.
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

// `kind` and `version` come from the caller and not from the reply, so they appear in the text
// only; JSON mode prints the reply without them.
Status render_catalog_plugin(const CommandContext& ctx, const Json& reply, AgentKind kind,
                             std::string_view version) {
  return render_reply(ctx, reply, [&] {
    std::string text = format_fields({
        {"plugin", field_text(reply, "section") + "." + field_text(reply, "plugin") + " (" +
                       std::string(fmt_agent_kind(kind)) + " " + std::string(version) + ")"},
        {"description", field_text(reply, "description")},
        {"since", field_text(reply, "since")},
        {"deprecated", value_text(member_or_null(reply, "deprecated"))},
    });
    const Json& schema = member_or_null(reply, "schema");
    // A schema that is missing, or has no "properties" object, leaves out the whole options
    // section, heading included.
    if (member_or_null(schema, "properties").is_object()) {
      text += "\noptions:\n";
      append_indented_lines(options_table(schema), text);
    }
    const Json& sample = member_or_null(reply, "sample");
    // The type test guards get_ref, which throws for a value that is no string. The emptiness test
    // avoids a heading with nothing below it and is what permits back() further down.
    if (sample.is_string() && !sample.get_ref<const std::string&>().empty()) {
      const std::string& sample_text = sample.get_ref<const std::string&>();
      text += "\nsample:\n" + sample_text;
      if (sample_text.back() != '\n') text += '\n';
    }
    return text;
  });
}

// Takes the array of hosts itself, unlike render_catalog_search, whose array sits under the
// reply's "items".
Status render_usage_hosts(const CommandContext& ctx, const Json& items) {
  static constexpr Column kColumns[] = {{"HOST", "host_name"},
                                        {"COLLECTED", "/runner/usage/last_collection"},
                                        {"PRODUCTS", "/runner/usage/products"},
                                        {"ERROR", "/runner/usage/error"}};
  return render_reply(ctx, items, [&] {
    // size() of a JSON object would count its members, so anything but an array counts as 0 hosts.
    const std::size_t count = items.is_array() ? items.size() : 0;
    return table_of_items(items, kColumns) + "hosts collecting: " + std::to_string(count) + "\n";
  });
}

namespace {

// The value texts of an array's elements joined with ", "; empty for a
// value that is no array.
std::string joined_value_texts(const Json& values) {
  std::string text;
  if (!values.is_array()) return text;
  for (const Json& value : values) {
    // Compares addresses, not values, to find the first element, so equal elements still get a
    // separator: ["a", "a"] gives "a, a". front() is not reached for an empty array, as the loop
    // body doesn't run.
    if (&value != &values.front()) text += ", ";
    text += value_text(value);
  }
  return text;
}

// Both tests are needed: an object with members is not empty either, but it is no list to print.
bool non_empty_array(const Json& value) { return value.is_array() && !value.empty(); }

}  // namespace

Status render_usage(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    const Json& collects = member_or_null(reply, "collects");
    const std::string host = value_text(member_or_null(reply, "host"));
    // A null or absent "collects" means there is nothing to detail, so this one line replaces the
    // field block and all sections.
    if (collects.is_null()) return host + " collects no usage\n";
    const Json& health = member_or_null(reply, "health");
    std::string text = format_fields({
        {"host", host},
        {"object", value_text(member_or_null(collects, "object"))},
        {"interval", value_text(member_or_null(collects, "interval"))},
        {"port", value_text(member_or_null(collects, "port"))},
        {"unmapped", value_text(member_or_null(collects, "unmapped"))},
        {"collected", time_text(health, "last_collection")},
        {"products seen", value_text(member_or_null(health, "products"))},
        {"error", value_text(member_or_null(health, "error"))},
    });
    const Json& products = member_or_null(collects, "products");
    if (non_empty_array(products)) {
      text += "\nproducts:\n";
      for (const Json& product : products) {
        text += "  " + value_text(member_or_null(product, "name")) + " " +
                joined_value_texts(member_or_null(product, "match")) + "\n";
      }
    }
    const Json& domains = nested_member(collects, "web", "domains");
    // Absent, null, empty and non-array domains all take the else branch, so the text states in
    // either case what is recorded of the web.
    if (non_empty_array(domains)) {
      text += "\nweb domains (nothing else is recorded):\n  " + joined_value_texts(domains) + "\n";
    } else {
      text += "\nno web domains: no browser is observed\n";
    }
    return text;
  });
}

}  // namespace wick
