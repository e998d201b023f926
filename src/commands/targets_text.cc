/*
 * Renders a target set as a text table in two passes: the first gathers the attribute names of all
 * targets to fix the columns, the second turns each target into a row over those same columns.
 */
#include "commands/targets_text.h"

#include <set>
#include <vector>

#include "commands/dynamic_rows.h"
#include "core/json.h"
#include "core/text.h"
#include "output/table.h"

namespace wick {

std::string format_targets(const Json& targets) {
  std::set<std::string> names;
  if (targets.is_array()) {
    for (const Json& target : targets) {
      const Json& attrs = member_or_null(target, "attrs");
      if (!attrs.is_object()) continue;
      for (const auto& [name, value] : attrs.items()) names.insert(name);
    }
  }
  const std::vector<std::string> columns(names.begin(), names.end());

  std::vector<std::string> headers{"KEY", "ADDRESS", "NAME"};
  // Upper-casing comes after sorting and deduplication, so names that differ only by case keep
  // separate columns.
  for (const std::string& name : columns) headers.push_back(upper_case(name));
  std::vector<TableRow> rows;
  if (targets.is_array()) {
    for (const Json& target : targets) rows.push_back(target_row(target, columns));
  }
  return format_table(headers, rows);
}

}  // namespace wick
