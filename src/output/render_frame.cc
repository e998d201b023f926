/*
 * Holds the steps that renderers share: choosing between JSON and text, turning items into rows,
 * and adding derived members to copies of items. render_items is render_reply with a table as its
 * text, so both share one output path and its escaping. The helpers accept values of the wrong
 * type and return an empty or unchanged result for them.
 */
#include "output/render_frame.h"

#include "core/json.h"
#include "output/print.h"

namespace wick {

Status render_reply(const PrintTarget& ctx, const Json& reply, const std::function<std::string()>& text) {
  if (ctx.json) return print_json(ctx, reply);
  // The text weaves server text into its lines: whatever a renderer builds
  // reaches the terminal escaped, its own line breaks kept.
  return print_outside_text(ctx, text());
}

Status render_items(const PrintTarget& ctx, const Json& reply, std::span<const Column> columns) {
  return render_reply(ctx, reply, [&] { return table_of_items(member_or_null(reply, "items"), columns); });
}

std::vector<TableRow> rows_of(const Json& items, const std::function<TableRow(const Json& item)>& row) {
  std::vector<TableRow> rows;
  if (items.is_array()) {
    for (const Json& item : items) rows.push_back(row(item));
  }
  return rows;
}

Json with_derived_members(const Json& items, const std::function<void(Json& item)>& derive) {
  if (!items.is_array()) return items;
  Json copy = Json::array();
  for (const Json& item : items) copy.push_back(with_derived_members_of_item(item, derive));
  return copy;
}

Json with_derived_members_of_item(Json item, const std::function<void(Json& item)>& derive) {
  // Must precede the object test, so that a null element also reaches `derive` and gets its
  // derived members.
  if (item.is_null()) item = Json::object();
  if (item.is_object()) derive(item);
  return item;
}

const Json& nested_member(const Json& value, std::string_view outer, std::string_view inner) {
  return member_or_null(member_or_null(value, outer), inner);
}

}  // namespace wick
