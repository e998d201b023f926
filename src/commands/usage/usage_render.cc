/*
 * Turns usage data into text for a terminal: a table of hosts with a count line, or a block of
 * fields for one host followed by its products and web domains. Both printers pass `render_reply`
 * the value and a function that builds the text, and look members up so that a missing one shows
 * as "-" or an empty list.
 */
#include "commands/usage/usage_render.h"

#include <string>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_usage_hosts(const CommandContext& ctx, const Json& items) {
  // A name that starts with "/" is a path into nested members, so the last three columns reach
  // inside `runner.usage`.
  static constexpr Column kColumns[] = {{"HOST", "host_name"},
                                        {"COLLECTED", "/runner/usage/last_collection"},
                                        {"PRODUCTS", "/runner/usage/products"},
                                        {"ERROR", "/runner/usage/error"}};
  return render_reply(ctx, items, [&] {
    // `size()` of a JSON object would count its members, so a value that is no array counts as 0
    // hosts.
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
    // Compares addresses, not values: the loop variable refers to the element itself, so a later
    // element equal to the first still gets its separator.
    if (&value != &values.front()) text += ", ";
    text += value_text(value);
  }
  return text;
}

}  // namespace

Status render_usage(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    const Json& collects = member_or_null(reply, "collects");
    const std::string host = value_text(member_or_null(reply, "host"));
    // Leaves before `health` is looked at, so a host with null `collects` prints this one line
    // even when its health holds an error.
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
      // A `match` that is no array adds nothing after the name: {"name": "ide", "match": "code"}
      // prints "  ide " with the blank left at the end.
      for (const Json& product : products) {
        text += "  " + value_text(member_or_null(product, "name")) + " " +
                joined_value_texts(member_or_null(product, "match")) + "\n";
      }
    }
    const Json& domains = nested_member(collects, "web", "domains");
    if (non_empty_array(domains)) {
      text += "\nweb domains (nothing else is recorded):\n  " + joined_value_texts(domains) + "\n";
    } else {
      text += "\nno web domains: no browser is observed\n";
    }
    return text;
  });
}

}  // namespace wick
