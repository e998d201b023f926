/*
 * Reads enrichment table rows from parsed JSON or from comma-separated text. On the text side the
 * caller keeps one string_view, and each csv_table_row call takes a line off its front and splits
 * it into cells. Lines and cells are views into the caller's text, which must outlive them; the
 * finished row holds copies.
 */
#include "commands/vector_vrl/enrichment_rows.h"

#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {

Result<std::vector<Json>> json_table_rows(const Json& items) {
  const Error not_objects("a JSON table is an array of objects");
  if (!items.is_array()) return not_objects;
  std::vector<Json> rows;
  rows.reserve(items.size());
  for (const auto& item : items) {
    if (!item.is_object()) return not_objects;
    rows.push_back(item);
  }
  return rows;
}

std::optional<std::string_view> next_table_line(std::string_view& lines) {
  std::string_view line;
  do {
    if (lines.empty()) return std::nullopt;
    const auto end = lines.find('\n');
    line = trim(lines.substr(0, end));
    // A last line without a line feed gives npos. It is handled apart because npos + 1 wraps to 0,
    // which would remove nothing and never get past that line.
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  } while (line.empty());
  return line;
}

std::vector<std::string_view> table_cells(std::string_view line) {
  std::vector<std::string_view> cells = split_text(line, ',');
  for (std::string_view& cell : cells) cell = trim(cell);
  return cells;
}

Result<std::optional<Json>> csv_table_row(const std::vector<std::string>& columns, std::string_view& lines,
                                          std::size_t rows_read) {
  const std::optional<std::string_view> line = next_table_line(lines);
  if (!line) return std::optional<Json>();
  const std::vector<std::string_view> cells = table_cells(*line);
  if (cells.size() != columns.size()) {
    // The 2 stands for the header line and for counting from 1: after one data row, the failing
    // row is row 3.
    return Error("row " + std::to_string(rows_read + 2) + ": " + std::to_string(cells.size()) + " cells for " +
                 std::to_string(columns.size()) + " columns");
  }
  Json row = Json::object();
  // A repeated column name keeps the later column's cell.
  for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = std::string(cells[i]);
  return std::optional<Json>(std::move(row));
}

}  // namespace wick
