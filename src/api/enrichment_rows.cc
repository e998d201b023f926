#include "api/enrichment_rows.h"

#include "core/json.h"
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

Result<std::optional<Json>> csv_table_row(const std::vector<std::string>& columns, std::string_view& lines,
                                          std::size_t rows_read) {
  std::string_view line;
  do {
    if (lines.empty()) return std::optional<Json>();
    const auto end = lines.find('\n');
    line = trim(lines.substr(0, end));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  } while (line.empty());

  std::vector<std::string_view> cells;
  for (std::size_t start = 0;;) {
    const auto comma = line.find(',', start);
    cells.push_back(trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (cells.size() != columns.size()) {
    return Error("row " + std::to_string(rows_read + 2) + ": " + std::to_string(cells.size()) + " cells for " +
                 std::to_string(columns.size()) + " columns");
  }
  Json row = Json::object();
  // A repeated column name keeps the later column's cell.
  for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = std::string(cells[i]);
  return std::optional<Json>(std::move(row));
}

}  // namespace wick
