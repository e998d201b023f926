#include "output/print_listing.h"

#include <utility>

#include "api/api_client.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// The rows of the table, laid out once every page is in.
class ListingRows final : public ListingItems {
 public:
  ListingRows(std::vector<std::string> headers, const ItemRow& row) : table_(std::move(headers)), row_(row) {}

  void begin_page() override { page_start_ = table_.row_count(); }
  void add(Json&& item) override { table_.add_row(row_(item)); }
  void restart_page() override { table_.keep_rows(page_start_); }

  std::string text() const {
    std::string out;
    table_.append_to(out);
    return out;
  }

 private:
  TableText table_;
  const ItemRow& row_;
  std::size_t page_start_ = 0;
};

// The pretty JSON text of the items, each written as the elements of the
// listing's "items" array are: two levels deep.
class ListingJsonText final : public ListingItems {
 public:
  void begin_page() override { page_start_ = {text_.size(), count_}; }
  void add(Json&& item) override {
    if (count_++ > 0) text_ += ',';
    text_ += "\n    ";
    append_json_pretty(text_, item, 2);
  }
  void restart_page() override {
    text_.resize(page_start_.first);
    count_ = page_start_.second;
  }

  // The whole listing, `rest` being its members but "items", in the layout
  // of print_json: members in key order, then a line end.
  std::string take_document(const Json& rest) && {
    std::string before;
    std::string after;
    std::string* out = &before;
    out->push_back('{');
    bool first = true;
    auto member = [&](std::string_view key) {
      if (!first) out->push_back(',');
      first = false;
      *out += "\n  ";
      *out += json_string_literal(key);
      *out += ": ";
    };
    bool items_written = false;
    auto write_items = [&] {
      member("items");
      *out += count_ == 0 ? "[]" : "[";
      out = &after;
      if (count_ > 0) *out += "\n  ]";
      items_written = true;
    };
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      if (!items_written && it.key() > std::string_view("items")) write_items();
      member(it.key());
      append_json_pretty(*out, it.value(), 1);
    }
    if (!items_written) write_items();
    after += "\n}\n";
    // The items' text is the bulk: it stays where it is.
    text_.insert(0, before);
    text_ += after;
    return std::move(text_);
  }

 private:
  std::string text_;
  std::size_t count_ = 0;
  std::pair<std::size_t, std::size_t> page_start_{0, 0};
};

}  // namespace

Status print_listing(const CommandContext& ctx, std::string_view path, std::vector<std::string> headers,
                     const ItemRow& row) {
  const ApiClient api(ctx.client);
  if (ctx.json) {
    ListingJsonText items;
    WICK_ASSIGN(Json rest, api.list_each(path, items));
    return ctx.stdout.write_all(std::move(items).take_document(rest));
  }
  ListingRows rows(std::move(headers), row);
  WICK_TRY(api.list_each(path, rows));
  return ctx.stdout.write_all(rows.text());
}

Status print_listing(const CommandContext& ctx, std::string_view path, std::span<const Column> columns) {
  std::vector<std::string> headers;
  for (const Column& column : columns) headers.emplace_back(column.header);
  return print_listing(ctx, path, std::move(headers), [&](const Json& item) { return row_cells(item, columns); });
}

}  // namespace wick
