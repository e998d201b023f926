#include "output/print_listing.h"

#include <utility>

#include "api/api_client.h"
#include "core/json.h"
#include "core/json_reader.h"
#include "core/json_text.h"
#include "output/byte_stream.h"
#include "output/cell_text.h"
#include "output/text_blocks.h"

namespace wick {
namespace {

// The rows of the table, laid out once every page is in.
class ListingRows final : public ListingItems {
 public:
  ListingRows(std::vector<std::string> headers, const ItemRow& row) : table_(std::move(headers)), row_(row) {}

  void begin_page() override { page_start_ = table_.mark(); }
  void add(Json&& item) override { table_.add_row(row_(item)); }
  void restart_page() override { table_.rollback(page_start_); }

  Status write_to(ByteWriter& out) const { return table_.write_to(out); }

 private:
  TableText table_;
  const ItemRow& row_;
  TableText::Mark page_start_;
};

// The rows of a table of columns, each cell made from the one member its
// column shows, read straight from the page's text: no item is built as a
// whole value. Each cell is the one row_cells makes.
class ListingColumnRows final : public ListingItems, public ListingItemFields {
 public:
  explicit ListingColumnRows(std::span<const Column> columns)
      : table_(column_headers(columns)), columns_(columns), cells_(columns.size()) {}

  // Only members named once each are read this way; pointers into the
  // item need the whole item.
  static bool reads_members(std::span<const Column> columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].field.starts_with('/')) return false;
      for (std::size_t j = 0; j < i; ++j) {
        if (columns[j].field == columns[i].field) return false;
      }
    }
    return true;
  }

  void begin_page() override { page_start_ = table_.mark(); }
  void add(Json&& item) override { table_.add_row(row_cells(item, columns_)); }
  void restart_page() override { table_.rollback(page_start_); }
  ListingItemFields* item_fields() override { return this; }

  void begin_item() override {
    for (std::string& cell : cells_) cell.assign(1, '-');
  }
  int wanted(std::string_view key) const override {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].field == key) return static_cast<int>(i);
    }
    return -1;
  }
  void string_member(int index, std::string_view text) override {
    std::string& cell = cells_[static_cast<std::size_t>(index)];
    if (text.empty()) {
      cell.assign(1, '-');
      return;
    }
    cell.assign(text);
    if (is_time_column(columns_[static_cast<std::size_t>(index)])) cut_time_text(cell);
  }
  void value_member(int index, Json&& value) override {
    std::string& cell = cells_[static_cast<std::size_t>(index)];
    cell = value_text(value);
    if (is_time_column(columns_[static_cast<std::size_t>(index)])) cut_time_text(cell);
  }
  // As value_text shows an object: "-" when empty, its display_name, else
  // its key=value pairs.
  void string_pairs_member(int index, std::span<const std::pair<std::string_view, std::string_view>> pairs) override {
    std::string& cell = cells_[static_cast<std::size_t>(index)];
    pairs_text(pairs, cell);
    if (is_time_column(columns_[static_cast<std::size_t>(index)])) cut_time_text(cell);
  }
  void end_item() override { table_.add_row(cells_); }

  Status write_to(ByteWriter& out) const { return table_.write_to(out); }

 private:
  static void pairs_text(std::span<const std::pair<std::string_view, std::string_view>> pairs, std::string& cell) {
    if (pairs.empty()) {
      cell = "-";
      return;
    }
    for (const auto& [key, text] : pairs) {
      if (key == "display_name") {
        cell.assign(text);
        return;
      }
    }
    cell.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (i > 0) cell += ',';
      cell += pairs[i].first;
      cell += '=';
      cell += pairs[i].second.empty() ? std::string_view("-") : pairs[i].second;
    }
  }

  TableText table_;
  std::span<const Column> columns_;
  // The cells of the item being read, their room reused from item to item.
  TableRow cells_;
  TableText::Mark page_start_;
};

// The pretty JSON text of the items, each written as the elements of the
// listing's "items" array are: two levels deep.
class ListingJsonText final : public ListingItems {
 public:
  ListingJsonText() { items_.open_array(items_open_); }

  void begin_page() override { page_start_ = {text_.mark(), items_}; }
  void add(Json&& item) override {
    scratch_.clear();
    items_.element(scratch_);
    items_.value(scratch_, item);
    text_.append(scratch_);
  }
  void restart_page() override {
    text_.rollback(page_start_.first);
    items_ = page_start_.second;
  }

  // Writes the whole listing, `rest` being its members but "items", in the
  // layout of print_json: members in key order, then a line end.
  Status write_to(ByteWriter& out, const Json& rest) const {
    std::string before;
    std::string after;
    std::string* text = &before;
    PrettyJsonWriter json;
    json.open_object(*text);
    bool items_written = false;
    auto write_items = [&] {
      json.key(*text, "items");
      *text += items_open_;
      text = &after;
      PrettyJsonWriter items = items_;
      items.close(*text);
      items_written = true;
    };
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      if (!items_written && it.key() > std::string_view("items")) write_items();
      json.key(*text, it.key());
      json.value(*text, it.value());
    }
    if (!items_written) write_items();
    json.close(after);
    after += '\n';
    WICK_TRY(out.write_all(before));
    WICK_TRY(text_.write_to(out));
    return out.write_all(after);
  }

 private:
  TextBlocks text_;
  // The writer of the items, the elements of the top-level object's array.
  PrettyJsonWriter items_{1};
  // The text that opened their array.
  std::string items_open_;
  std::pair<TextBlocks::Mark, PrettyJsonWriter> page_start_;
  std::string scratch_;
};

}  // namespace

Status print_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                     const ItemRow& row) {
  const ApiClient api(ctx.client);
  if (ctx.json) {
    ListingJsonText items;
    WICK_ASSIGN(Json rest, api.list_each(path, items));
    return items.write_to(ctx.stdout, rest);
  }
  ListingRows rows(std::move(headers), row);
  WICK_TRY(api.list_each(path, rows));
  return rows.write_to(ctx.stdout);
}

Status print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns) {
  if (ctx.json || !ListingColumnRows::reads_members(columns)) {
    return print_listing(ctx, path, column_headers(columns),
                         [&](const Json& item) { return row_cells(item, columns); });
  }
  ListingColumnRows rows(columns);
  WICK_TRY(ApiClient(ctx.client).list_each(path, rows));
  return rows.write_to(ctx.stdout);
}

}  // namespace wick
