// A paged listing printed from its pages as they are read: each item is
// turned into its table row, or its JSON text, as soon as it is read, so
// that the listing is never held as JSON values. Nothing is printed unless
// every page was read; the text then goes out in writes of about 64 KiB.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"
#include "output/table.h"

namespace wick {

// The table row of one item.
using ItemRow = std::function<TableRow(const Json& item)>;

// Every page of the collection at `path` (ApiClient::list_each). JSON mode
// prints what ApiClient::list_all returns, table mode the table of the items
// under `headers`, one row each, made by `row`.
Status print_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                     const ItemRow& row);

// The same with the rows of row_cells under `columns` (render_items' table).
Status print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns);

}  // namespace wick
