// A listing fetched and printed from its items as they are read (its pages
// through ApiClient::list_each, or its one reply through ListingReadEach,
// into the listing texts of output/listing_text.h), never held as JSON
// values whole: nothing is printed unless the whole listing was read.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "output/listing_text.h"
#include "output/table.h"

namespace wick {

// Whether a listing shows an item.
using ItemFilter = std::function<bool(const Json& item)>;

// Every page of the collection at `path` (ApiClient::list_each). JSON mode
// prints what ApiClient::list_all returns, table mode the table of the items
// under `headers`, one row each, made by `row`.
Status fetch_and_print_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                               const ItemRow& row);

// The same with the rows of row_cells under `columns` (render_items' table).
Status fetch_and_print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns);

// The same with only the items `keep` is true of, in both modes: what
// ApiClient::list_all returns with the others taken out of its items
// prints in JSON mode.
Status fetch_and_print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns,
                               const ItemFilter& keep);

// The listing one GET of `path` replies with (ListingReadEach), printed as
// render_reply prints the reply read whole: JSON mode the reply as it came,
// table mode the table of its items under `headers`, one row each, made by
// `row`.
Status fetch_and_print_reply_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                                     const ItemRow& row);

// The same where an item shows as any number of rows, those `item_rows`
// makes of it.
Status fetch_and_print_reply_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                                     const ItemRows& item_rows);

// The same with the rows of row_cells under `columns`: what render_items
// prints of the reply read whole.
Status fetch_and_print_reply_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns);

}  // namespace wick
