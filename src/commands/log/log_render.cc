/*
 * Builds the headers and the cells of the revision table, in matching order: a column added to one
 * function must be added to the other at the same place.
 */
#include "commands/log/log_render.h"

#include <string>
#include <vector>

#include "core/json.h"
#include "output/cell_text.h"
#include "output/member_text.h"
#include "output/table.h"

namespace wick {

std::vector<std::string> spec_log_headers(bool with_change) {
  std::vector<std::string> headers{"REVISION", "CREATED", "AUTHOR", "CHANGE SET"};
  if (with_change) headers.push_back("CHANGE");
  headers.push_back("MESSAGE");
  return headers;
}

TableRow spec_log_row(const Json& entry, bool with_change) {
  // An integer 12 gives "CS-12"; a value that does not read as an integer gives "-".
  const auto change_set = int64_value(member_or_null(entry, "change_set"));
  TableRow row{"r" + member_json_text(entry, "revision"), time_text(entry, "created_at"),
               field_text(entry, "created_by"), change_set ? "CS-" + std::to_string(*change_set) : "-"};
  if (with_change) row.push_back(field_text(entry, "change"));
  row.push_back(field_text(entry, "message"));
  return row;
}

}  // namespace wick
