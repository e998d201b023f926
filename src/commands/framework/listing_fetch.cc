/*
 * Streams a listing's items into a text or a table and writes it to standard output once reading
 * has succeeded. The public functions choose how rows are made, then hand over to one of two
 * helpers: one follows every page, the other reads a single reply. Columns that name plain members
 * skip both helpers in table mode and are read without building whole items. Each path reads first
 * and writes last, and an error returns in between, which is what keeps a failed listing from
 * printing a part.
 */
#include "commands/framework/listing_fetch.h"

#include <utility>

#include "api/api_client.h"
#include "api/listing_page.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/streamed_items.h"
#include "output/print.h"

namespace wick {
namespace {

// The items `keep` is true of, handed on to `items`; whole items, since
// `keep` reads them whole.
class KeptItems final : public StreamedItems {
 public:
  // Holds references to both arguments, so the wrapped listing and the filter must outlive it.
  KeptItems(StreamedItems& items, const ItemFilter& keep) : items_(items), keep_(keep) {}
  void begin_page() override { items_.begin_page(); }
  void add(Json&& item) override {
    if (keep_(item)) items_.add(std::move(item));
  }
  // Passed on like begin_page, even if no item of the page was kept: the wrapped listing holds the
  // items, and this class has nothing of its own to undo.
  void restart_page() override { items_.restart_page(); }

 private:
  StreamedItems& items_;
  const ItemFilter& keep_;
};

// Every page's items, only those `keep` is true of when there is a
// `keep`: JSON mode the listing's text, table mode the table `rows` makes.
Status fetch_and_print_pages(const CommandContext& ctx, std::string_view path, ListingRows& rows,
                             const ItemFilter* keep) {
  const ApiClient api(ctx.client);
  // Lets both modes share the choice of filter; `kept` lives just for the call, while the items
  // gather in the listing given.
  auto list_each = [&](StreamedItems& items) -> Result<Json> {
    if (keep == nullptr) return api.list_each(path, items);
    KeptItems kept(items, *keep);
    return api.list_each(path, kept);
  };
  if (ctx.json) {
    ListingJsonText text;
    // The items went to `text`; `rest` is what the call returned beside them, and write_to needs
    // both to print the whole object.
    WICK_ASSIGN(Json rest, list_each(text));
    return text.write_to(ctx.stdout, rest, kListingItemsMember);
  }
  WICK_TRY(list_each(rows));
  return rows.write_to(ctx.stdout);
}

// The one reply's listing: JSON mode the reply as it came, table mode the
// table `rows` makes of its items.
Status fetch_and_print_one_reply(const CommandContext& ctx, std::string_view path, ListingRows& rows) {
  const ApiClient api(ctx.client);
  if (ctx.json) {
    ListingJsonText items;
    // The reply is kept as well as the items, because the check below needs to know what stood in
    // the items' place.
    WICK_ASSIGN(const Json reply, api.call(get_request(path), ListingReadEach{items}));
    // A reply without an items array had no items to stream.
    if (!member_or_null(reply, kListingItemsMember).is_array()) return print_json(ctx, reply);
    return items.write_to(ctx.stdout, reply, kListingItemsMember);
  }
  WICK_TRY(api.call(get_request(path), ListingReadEach{rows}));
  return rows.write_to(ctx.stdout);
}

}  // namespace

Status fetch_and_print_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                               const ItemRow& row) {
  ListingRows rows(std::move(headers), row);
  return fetch_and_print_pages(ctx, path, rows, nullptr);
}

Status fetch_and_print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns) {
  // JSON mode makes no table, so it takes the general path, where the row function goes unused.
  // Columns that point into an item, such as /labels/env, need the whole item and take it too.
  if (ctx.json || !ListingColumnRows::reads_members(columns)) {
    return fetch_and_print_listing(ctx, path, column_headers(columns),
                                   [&](const Json& item) { return row_cells(item, columns); });
  }
  ListingColumnRows rows(columns);
  WICK_TRY(ApiClient(ctx.client).list_each(path, rows));
  return rows.write_to(ctx.stdout);
}

Status fetch_and_print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns,
                               const ItemFilter& keep) {
  // Kept in a local so that the function lives until the table is written, beyond the line that
  // passes it on. There is no shortcut by columns here, as the filter needs whole items anyway.
  const ItemRow row = [&](const Json& item) { return row_cells(item, columns); };
  ListingRows rows(column_headers(columns), row);
  return fetch_and_print_pages(ctx, path, rows, &keep);
}

Status fetch_and_print_reply_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                                     const ItemRow& row) {
  ListingRows rows(std::move(headers), row);
  return fetch_and_print_one_reply(ctx, path, rows);
}

Status fetch_and_print_reply_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                                     const ItemRows& item_rows) {
  ListingRows rows(std::move(headers), item_rows);
  return fetch_and_print_one_reply(ctx, path, rows);
}

Status fetch_and_print_reply_listing(const CommandContext& ctx, std::string_view path,
                                     std::span<const Column> columns) {
  // The same choice as for paged listings: just table mode with plain member columns reads the
  // cells without whole items.
  if (ctx.json || !ListingColumnRows::reads_members(columns)) {
    return fetch_and_print_reply_listing(ctx, path, column_headers(columns),
                                         [&](const Json& item) { return row_cells(item, columns); });
  }
  ListingColumnRows rows(columns);
  WICK_TRY(ApiClient(ctx.client).call(get_request(path), ListingReadEach{rows}));
  return rows.write_to(ctx.stdout);
}

}  // namespace wick
