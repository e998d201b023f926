// The text of a paged listing, made from its items as its pages are read:
// each item is turned into its table row, or its JSON text, as soon as it
// comes, so that the listing is never held as JSON values. Each is where a
// listing's items go (StreamedItems), a page read again starting over from
// the page's first item; write_to prints the whole text once every page is
// in, in writes of about 64 KiB.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "core/json_text.h"
#include "core/streamed_items.h"
#include "output/byte_stream.h"
#include "output/table.h"
#include "output/text_blocks.h"

namespace wick {

// The table row of one item.
using ItemRow = std::function<TableRow(const Json& item)>;
// The table rows of one item, where an item shows as any number of rows.
using ItemRows = std::function<std::vector<TableRow>(const Json& item)>;

// The table of the items under `headers`, one row each, made by `row`, or
// the rows `rows` makes of each.
class ListingRows final : public StreamedItems {
 public:
  ListingRows(std::vector<std::string> headers, const ItemRow& row) : table_(std::move(headers)), row_(&row) {}
  ListingRows(std::vector<std::string> headers, const ItemRows& rows) : table_(std::move(headers)), rows_(&rows) {}

  void begin_page() override { page_start_ = table_.mark(); }
  void add(Json&& item) override;
  void restart_page() override { table_.rollback(page_start_); }

  Status write_to(ByteWriter& out) const { return table_.write_to(out); }

 private:
  TableText table_;
  const ItemRow* row_ = nullptr;
  const ItemRows* rows_ = nullptr;
  TableText::Mark page_start_;
};

// The rows of a table of columns, each cell made from the one member its
// column shows, read straight from the page's text: no item is built as a
// whole value. Each cell is the one row_cells makes.
class ListingColumnRows final : public StreamedItems, public StreamedItemFields {
 public:
  explicit ListingColumnRows(std::span<const Column> columns);

  // Only members named once each are read this way; pointers into the
  // item need the whole item.
  static bool reads_members(std::span<const Column> columns);

  void begin_page() override { page_start_ = table_.mark(); }
  void add(Json&& item) override;
  void restart_page() override { table_.rollback(page_start_); }
  StreamedItemFields* item_fields() override { return this; }

  void begin_item() override;
  int wanted(std::string_view key) const override;
  void string_member(int index, std::string_view text) override;
  void value_member(int index, Json&& value) override;
  // As value_text shows an object: "-" when empty, its display_name, else
  // its key=value pairs.
  void string_pairs_member(int index, std::span<const std::pair<std::string_view, std::string_view>> pairs) override;
  void end_item() override { table_.add_row(cells_); }

  Status write_to(ByteWriter& out) const { return table_.write_to(out); }

 private:
  TableText table_;
  std::span<const Column> columns_;
  // The cells of the item being read, their room reused from item to item.
  TableRow cells_;
  TableText::Mark page_start_;
};

// The pretty JSON text of the items, each written as the elements of the
// listing's items array are: two levels deep.
class ListingJsonText final : public StreamedItems {
 public:
  ListingJsonText() { items_.open_array(items_open_); }

  void begin_page() override { page_start_ = {text_.mark(), items_}; }
  void add(Json&& item) override;
  void restart_page() override {
    text_.rollback(page_start_.first);
    items_ = page_start_.second;
  }

  // Writes the whole listing, `rest` being its members but the items, which
  // go in as the array member `items_member` (in place of any member of
  // that name `rest` has), in the layout of print_json: members in key
  // order, then a line end.
  Status write_to(ByteWriter& out, const Json& rest, std::string_view items_member) const;

 private:
  TextBlocks text_;
  // The writer of the items, the elements of the top-level object's array.
  PrettyJsonWriter items_{1};
  // The text that opened their array.
  std::string items_open_;
  std::pair<TextBlocks::Mark, PrettyJsonWriter> page_start_;
  std::string scratch_;
};

}  // namespace wick
