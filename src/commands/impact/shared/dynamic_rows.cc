/*
 * Turns one impact group into a row with a cell per key column and a last cell for the agents, so
 * its length matches headers built from the same keys. Unexpected shapes give "-" cells.
 */
#include "commands/impact/shared/dynamic_rows.h"

#include "core/json.h"
#include "output/cell_text.h"

namespace wick {

TableRow impact_group_row(const Json& group, const std::vector<std::string>& key_columns) {
  TableRow row;
  row.reserve(key_columns.size() + 1);
  const Json& key = member_or_null(group, "key");
  for (const auto& column : key_columns) {
    // Presence is settled before indexing, since a const document cannot gain a missing member.
    const bool present = key.is_object() && key.contains(column);
    row.push_back(present ? value_text(key[column]) : "-");
  }
  // A present `count` wins even when it is null.
  if (group.is_object() && group.contains("count")) {
    row.push_back(value_text(group["count"]));
  } else if (group.is_object() && group.contains("agents")) {
    row.push_back(value_text(group["agents"]));
  } else {
    row.push_back("-");
  }
  return row;
}

}  // namespace wick
