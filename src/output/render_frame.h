// What every renderer of a server reply shares: the choice between the reply
// as JSON and the renderer's own text, and the lenient integer reading of
// reply members.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/print_target.h"
#include "output/table.h"

namespace wick {

// JSON mode prints `reply` unchanged; table mode prints the text that
// `text` builds (only then is it called) through terminal_text, its line
// feeds kept.
Status render_reply(const PrintTarget& ctx, const Json& reply, const std::function<std::string()>& text);

// A list result: the table of the reply's "items" under `columns`.
Status render_items(const PrintTarget& ctx, const Json& reply, std::span<const Column> columns);

// One row per element of the array `items`, made by `row`; none when
// `items` is no array.
std::vector<TableRow> rows_of(const Json& items, const std::function<TableRow(const Json& item)>& row);

// A copy of `items` for a table: `derive` sets the members the table shows
// on every element that is an object, a null element becoming an empty
// object first; other elements, and a value that is no array, stay as they
// are. The copy is never printed as JSON.
Json with_derived_members(const Json& items, const std::function<void(Json& item)>& derive);
// The same for one element, as a table made from items as they stream in
// derives them.
Json with_derived_members_of_item(Json item, const std::function<void(Json& item)>& derive);

// A nested member: member_or_null of member_or_null.
const Json& nested_member(const Json& value, std::string_view outer, std::string_view inner);

}  // namespace wick
