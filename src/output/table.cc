#include "output/table.h"

#include <algorithm>
#include <utility>

#include "core/json.h"
#include "core/unicode.h"
#include "output/cell_text.h"

namespace wick {

std::string table_of_items(const Json& items, std::span<const Column> columns) {
  std::vector<std::string> headers;
  for (const Column& column : columns) headers.emplace_back(column.header);
  return format_table(headers, item_rows(items, columns));
}

std::vector<TableRow> item_rows(const Json& items, std::span<const Column> columns) {
  std::vector<TableRow> rows;
  if (!items.is_array()) return rows;
  for (const Json& item : items) rows.push_back(row_cells(item, columns));
  return rows;
}

TableRow row_cells(const Json& record, std::span<const Column> columns) {
  TableRow cells;
  for (const Column& column : columns) {
    bool is_time = column.field.size() >= 3 && column.field.ends_with("_at");
    cells.push_back(is_time ? time_text(record, column.field) : field_text(record, column.field));
  }
  return cells;
}

std::vector<std::size_t> header_widths(const std::vector<std::string>& headers) {
  std::vector<std::size_t> widths;
  for (const std::string& header : headers) widths.push_back(char_count(header));
  return widths;
}

namespace {

// One line of a table: each cell but the last padded to its column's width
// plus two spaces, trailing white space removed. `cell(i)` gives the text of
// the i-th of `count` cells and its character count.
template <class CellAt>
void append_table_line(const std::vector<std::size_t>& widths, std::size_t count, const CellAt& cell,
                       std::string& out) {
  const std::size_t line_start = out.size();
  // The padding after a cell is written only when a cell with text follows:
  // what trails the last of them would be trimmed anyway.
  std::size_t padding = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [text, chars] = cell(i);
    if (!text.empty()) {
      out.append(padding, ' ');
      padding = 0;
      out += text;
    }
    if (i + 1 == count) break;
    // A cell past the last header has no width of its own: two spaces.
    std::size_t width = i < widths.size() ? widths[i] : 0;
    padding += (width > chars ? width - chars : 0) + 2;
  }
  out.resize(line_start + trim_end(std::string_view(out).substr(line_start)).size());
  out += '\n';
}

// Room for every line at full width: one allocation for a long table.
std::size_t full_table_bytes(const std::vector<std::size_t>& widths, std::size_t rows) {
  std::size_t line_bytes = 1;
  for (std::size_t width : widths) line_bytes += width + 2;
  return line_bytes * (rows + 1);
}

}  // namespace

std::string format_table(const std::vector<std::string>& headers, const std::vector<TableRow>& rows) {
  std::vector<std::size_t> widths = header_widths(headers);
  for (const TableRow& row : rows) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], char_count(row[i]));
    }
  }
  std::string out;
  out.reserve(full_table_bytes(widths, rows.size()));
  push_table_row(widths, headers, out);
  for (const TableRow& row : rows) push_table_row(widths, row, out);
  return out;
}

void push_table_row(const std::vector<std::size_t>& widths, const TableRow& cells, std::string& out) {
  append_table_line(
      widths, cells.size(),
      [&](std::size_t i) { return std::pair<std::string_view, std::size_t>(cells[i], char_count(cells[i])); }, out);
}

TableText::TableText(std::vector<std::string> headers) : headers_(std::move(headers)) {}

void TableText::add_row(const TableRow& cells) {
  row_starts_.push_back(cells_.size());
  for (const std::string& cell : cells) {
    text_ += cell;
    cells_.push_back({text_.size(), char_count(cell)});
  }
}

void TableText::keep_rows(std::size_t count) {
  if (count >= row_starts_.size()) return;
  cells_.resize(row_starts_[count]);
  row_starts_.resize(count);
  text_.resize(cells_.empty() ? 0 : cells_.back().end);
}

void TableText::append_to(std::string& out) const {
  std::vector<std::size_t> widths = header_widths(headers_);
  const auto row_end = [&](std::size_t row) {
    return row + 1 < row_starts_.size() ? row_starts_[row + 1] : cells_.size();
  };
  for (std::size_t row = 0; row < row_starts_.size(); ++row) {
    for (std::size_t c = row_starts_[row], i = 0; c < row_end(row) && i < widths.size(); ++c, ++i) {
      widths[i] = std::max(widths[i], cells_[c].width);
    }
  }
  out.reserve(out.size() + full_table_bytes(widths, row_starts_.size()));
  push_table_row(widths, headers_, out);
  for (std::size_t row = 0; row < row_starts_.size(); ++row) {
    const std::size_t first = row_starts_[row];
    const auto cell = [&](std::size_t i) {
      const std::size_t begin = first + i == 0 ? 0 : cells_[first + i - 1].end;
      const Cell& at = cells_[first + i];
      return std::pair<std::string_view, std::size_t>(std::string_view(text_).substr(begin, at.end - begin),
                                                      at.width);
    };
    append_table_line(widths, row_end(row) - first, cell, out);
  }
}

}  // namespace wick
