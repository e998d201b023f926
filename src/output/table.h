// Result tables: one header row, one row per record, columns separated by
// at least two spaces, no rules or borders. Widths count characters.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/text_blocks.h"

namespace wick {

// One column: its header text and where its value is found in a record (a
// JSON pointer when it begins with "/", else a member name).
struct Column {
  std::string_view header;
  std::string_view field;
};

using TableRow = std::vector<std::string>;

// A cell whose character count is known.
struct TableCell {
  std::string_view text;
  std::size_t chars = 0;
};

// The table of the elements of `items` (no rows unless it is an array).
std::string table_of_items(const Json& items, std::span<const Column> columns);

// The header texts of `columns`.
std::vector<std::string> column_headers(std::span<const Column> columns);

// One row per element of the array `items`, in order.
std::vector<TableRow> item_rows(const Json& items, std::span<const Column> columns);

// The cells of one record: time_text for fields ending in "_at" (time
// columns), else field_text.
TableRow row_cells(const Json& record, std::span<const Column> columns);
bool is_time_column(const Column& column);

// Lays out the header row and the rows. A column is as wide as its widest
// cell; cells past the last header never widen a column. Cells are shown
// through terminal_text (line feeds escaped too), here and in TableText.
std::string format_table(const std::vector<std::string>& headers, const std::vector<TableRow>& rows);

// A table gathered row by row, laid out as format_table lays it out. The
// rows are kept one after another in blocks that never move (TextBlocks),
// so that a long listing costs no string per cell and no copying as it
// grows.
class TableText {
 public:
  explicit TableText(std::vector<std::string> headers);

  void add_row(const TableRow& cells);

  // Where the rows end now, for rollback.
  using Mark = TextBlocks::Mark;
  Mark mark() const { return text_.mark(); }
  // Drops the rows added after `mark`.
  void rollback(const Mark& mark);

  // Writes the laid out table through a TableStream.
  Status write_to(ByteWriter& out) const;

 private:
  std::vector<std::string> headers_;
  // Each row: its cell count, then each cell's length, how many fewer
  // characters it has, and its bytes (the numbers as varints).
  TextBlocks text_;
  std::string scratch_;
};

// The character count of each header.
std::vector<std::size_t> header_widths(const std::vector<std::string>& headers);

std::size_t cell_chars(std::string_view text);
inline std::size_t cell_chars(const TableCell& cell) { return cell.chars; }

// Widens each column to the character count of its cell in `cells` (texts
// or TableCells); a cell past the last column widens nothing. From
// header_widths, row after row, each column becomes as wide as its header
// and its widest cell: the widths the table lines are laid out in.
template <class Cells>
void widen_columns(std::vector<std::size_t>& widths, const Cells& cells) {
  for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
    const std::size_t chars = cell_chars(cells[i]);
    if (chars > widths[i]) widths[i] = chars;
  }
}

// Appends one line: each cell but the last padded to its column's width plus
// two spaces, trailing white space removed, then "\n".
void push_table_row(const std::vector<std::size_t>& widths, const TableRow& cells, std::string& out);
void push_table_row(const std::vector<std::size_t>& widths, std::span<const TableCell> cells, std::string& out);

}  // namespace wick
