/*
 * Turns listing items into table rows or JSON text as they arrive, then writes the collected text.
 * Table rows come from a whole item through `add`, or member by member: begin_item resets the
 * cells, `wanted` maps a key to a column index, the member calls fill that cell, and end_item adds
 * the row. The JSON form collects the items' text and puts the surrounding object around it at the
 * end.
 */
#include "output/listing_text.h"

#include <utility>

#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"

namespace wick {
namespace {

void pairs_text(std::span<const std::pair<std::string_view, std::string_view>> pairs, std::string& cell) {
  if (pairs.empty()) {
    cell = "-";
    return;
  }
  // A display_name wins wherever it stands among the pairs, so they are searched before any is
  // written; without one, a="" and b="x" give "a=-,b=x".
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

}  // namespace

void ListingRows::add(Json&& item) {
  if (row_ != nullptr) {
    table_.add_row((*row_)(item));
    return;
  }
  for (const TableRow& row : (*rows_)(item)) table_.add_row(row);
}

ListingColumnRows::ListingColumnRows(std::span<const Column> columns)
    : table_(column_headers(columns)), columns_(columns), cells_(columns.size()) {}

bool ListingColumnRows::reads_members(std::span<const Column> columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].field.starts_with('/')) return false;
    // `wanted` returns the first matching column, so a second column with the same field would
    // keep its "-".
    for (std::size_t j = 0; j < i; ++j) {
      if (columns[j].field == columns[i].field) return false;
    }
  }
  return true;
}

void ListingColumnRows::add(Json&& item) { table_.add_row(row_cells(item, columns_)); }

void ListingColumnRows::begin_item() {
  // The cells are reused, so without this a member absent from this item would show the previous
  // item's text.
  for (std::string& cell : cells_) cell.assign(1, '-');
}

int ListingColumnRows::wanted(std::string_view key) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].field == key) return static_cast<int>(i);
  }
  return -1;
}

void ListingColumnRows::string_member(int index, std::string_view text) {
  std::string& cell = cells_[static_cast<std::size_t>(index)];
  if (text.empty()) {
    cell.assign(1, '-');
    return;
  }
  cell.assign(text);
  if (is_time_column(columns_[static_cast<std::size_t>(index)])) cut_time_text(cell);
}

void ListingColumnRows::value_member(int index, Json&& value) {
  std::string& cell = cells_[static_cast<std::size_t>(index)];
  cell = value_text(value);
  if (is_time_column(columns_[static_cast<std::size_t>(index)])) cut_time_text(cell);
}

void ListingColumnRows::string_pairs_member(int index,
                                            std::span<const std::pair<std::string_view, std::string_view>> pairs) {
  std::string& cell = cells_[static_cast<std::size_t>(index)];
  pairs_text(pairs, cell);
  if (is_time_column(columns_[static_cast<std::size_t>(index)])) cut_time_text(cell);
}

void ListingJsonText::add(Json&& item) {
  scratch_.clear();
  items_.element(scratch_);
  items_.value(scratch_, item);
  text_.append(scratch_);
}

Status ListingJsonText::write_to(ByteWriter& out, const Json& rest, std::string_view items_member) const {
  std::string before;
  std::string after;
  std::string* text = &before;
  PrettyJsonWriter json;
  json.open_object(*text);
  bool items_written = false;
  auto write_items = [&] {
    json.key(*text, items_member);
    *text += items_open_;
    text = &after;
    // Closed on a copy, as this method is const and `items_` must stay as it is.
    PrettyJsonWriter items = items_;
    items.close(*text);
    items_written = true;
  };
  for (auto it = rest.begin(); it != rest.end(); ++it) {
    // With items_member "items", a member "count" goes to `before` and "next" to `after`: the
    // first key not below "items" switches `text`.
    if (!items_written && it.key() >= items_member) write_items();
    // The member as the reader left it, an empty array, stands for the items.
    if (it.key() == items_member) continue;
    json.key(*text, it.key());
    json.value(*text, it.value());
  }
  // Reached when every key sorts before the items' name, or `rest` has no members.
  if (!items_written) write_items();
  json.close(after);
  after += '\n';
  WICK_TRY(out.write_all(before));
  WICK_TRY(text_.write_to(out));
  return out.write_all(after);
}

}  // namespace wick
