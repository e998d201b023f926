#include "output/table.h"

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

std::string format_table(const std::vector<std::string>& headers, const std::vector<TableRow>& rows) {
  std::vector<std::size_t> widths = header_widths(headers);
  for (const TableRow& row : rows) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], char_count(row[i]));
    }
  }
  // Room for every line at full width: one allocation for a long table.
  std::size_t line_bytes = 1;
  for (std::size_t width : widths) line_bytes += width + 2;
  std::string out;
  out.reserve(line_bytes * (rows.size() + 1));
  push_table_row(widths, headers, out);
  for (const TableRow& row : rows) push_table_row(widths, row, out);
  return out;
}

namespace {

// The cells are strings or views.
template <class Cells>
void push_cells(const std::vector<std::size_t>& widths, const Cells& cells, std::string& out) {
  const std::size_t line_start = out.size();
  // The padding after a cell is written only when a cell with text follows:
  // what trails the last of them would be trimmed anyway.
  std::size_t padding = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i].empty()) {
      out.append(padding, ' ');
      padding = 0;
      out += cells[i];
    }
    if (i + 1 == cells.size()) break;
    // A cell past the last header has no width of its own: two spaces.
    std::size_t width = i < widths.size() ? widths[i] : 0;
    std::size_t count = char_count(cells[i]);
    padding += (width > count ? width - count : 0) + 2;
  }
  out.resize(line_start + trim_end(std::string_view(out).substr(line_start)).size());
  out += '\n';
}

}  // namespace

void push_table_row(const std::vector<std::size_t>& widths, const TableRow& cells, std::string& out) {
  push_cells(widths, cells, out);
}

void push_table_row(const std::vector<std::size_t>& widths, std::span<const std::string_view> cells,
                    std::string& out) {
  push_cells(widths, cells, out);
}

}  // namespace wick
