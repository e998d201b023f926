#include "output/table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/json.h"
#include "core/unicode.h"
#include "output/byte_stream.h"
#include "output/cell_text.h"
#include "output/table_stream.h"
#include "output/terminal_text.h"

namespace wick {

std::string table_of_items(const Json& items, std::span<const Column> columns) {
  return format_table(column_headers(columns), item_rows(items, columns));
}

std::vector<std::string> column_headers(std::span<const Column> columns) {
  std::vector<std::string> headers;
  for (const Column& column : columns) headers.emplace_back(column.header);
  return headers;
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
    cells.push_back(is_time_column(column) ? time_text(record, column.field) : field_text(record, column.field));
  }
  return cells;
}

bool is_time_column(const Column& column) { return column.field.size() >= 3 && column.field.ends_with("_at"); }

std::vector<std::size_t> header_widths(const std::vector<std::string>& headers) {
  std::vector<std::size_t> widths(headers.size(), 0);
  widen_columns(widths, headers);
  return widths;
}

std::size_t cell_chars(std::string_view text) { return char_count(text); }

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

namespace {

bool any_cell_needs_escape(const std::vector<TableRow>& rows) {
  for (const TableRow& row : rows) {
    for (const std::string& cell : row) {
      if (needs_terminal_escape(cell)) return true;
    }
  }
  return false;
}

}  // namespace

std::string format_table(const std::vector<std::string>& headers, const std::vector<TableRow>& rows) {
  // Cells carry server text: they are measured and shown escaped. Clean
  // rows, the usual case, are not copied.
  if (any_cell_needs_escape(rows)) {
    std::vector<TableRow> escaped = rows;
    for (TableRow& row : escaped) {
      for (std::string& cell : row) escape_for_terminal(cell);
    }
    return format_table(headers, escaped);
  }
  std::vector<std::size_t> widths = header_widths(headers);
  for (const TableRow& row : rows) widen_columns(widths, row);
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

void push_table_row(const std::vector<std::size_t>& widths, std::span<const TableCell> cells, std::string& out) {
  append_table_line(
      widths, cells.size(),
      [&](std::size_t i) { return std::pair<std::string_view, std::size_t>(cells[i].text, cells[i].chars); }, out);
}

TableText::TableText(std::vector<std::string> headers) : headers_(std::move(headers)) {}

namespace {

// Seven bits a byte, low first; the high bit says more follow. Most
// numbers of a table (cell lengths, and how many bytes of a cell are not
// characters of their own) fit one byte.
void append_varint(std::string& out, std::size_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::size_t read_varint(const char*& at) {
  std::size_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

// Calls `row(cells)` for each row of `text`.
template <class Row>
void for_each_row(const TextBlocks& text, const Row& row) {
  std::vector<TableCell> cells;
  for (const std::string& block : text.blocks()) {
    const char* at = block.data();
    const char* const end = at + block.size();
    while (at < end) {
      const std::size_t count = read_varint(at);
      cells.clear();
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = read_varint(at);
        const std::size_t chars = size - read_varint(at);
        cells.push_back({std::string_view(at, size), chars});
        at += size;
      }
      row(cells);
    }
  }
}

}  // namespace

void TableText::add_row(const TableRow& cells) {
  scratch_.clear();
  append_varint(scratch_, cells.size());
  std::string escaped;
  for (const std::string& raw : cells) {
    // Cells carry server text: measured and kept escaped.
    const std::string_view cell = terminal_view(raw, escaped);
    append_varint(scratch_, cell.size());
    append_varint(scratch_, cell.size() - char_count(cell));
    scratch_ += cell;
  }
  text_.append(scratch_);
}

void TableText::rollback(const Mark& mark) { text_.rollback(mark); }

Status TableText::write_to(ByteWriter& out) const {
  std::vector<std::size_t> widths = header_widths(headers_);
  for_each_row(text_, [&](const std::vector<TableCell>& cells) { widen_columns(widths, cells); });
  std::vector<TableCell> header_cells;
  for (std::size_t i = 0; i < headers_.size(); ++i) header_cells.push_back({headers_[i], char_count(headers_[i])});
  TableStream stream(out, std::move(widths));
  Status status = stream.row(header_cells);
  for_each_row(text_, [&](const std::vector<TableCell>& cells) {
    if (status) status = stream.row(cells);
  });
  if (!status) return status;
  return stream.finish();
}

}  // namespace wick
