/*
 * Turns one placement of the reply into table rows, repeating the placement's name, owner and
 * label beside each of its groups. The cells that placement_row builds must stay in the order of
 * placement_headers, because only their position ties them to a column.
 */
#include "commands/placements/placements_render.h"

#include <cstdint>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

// count - picked when positive, else 0; no overflow for any count.
std::uint64_t shortfall(std::int64_t count, std::size_t picked) {
  // The sign test comes first, because a negative count cast to unsigned would become huge and
  // show a false shortfall. A count of 3 with 2 picked leaves 1; a count of 1 with 2 picked gives
  // 0, where the bare subtraction would wrap.
  if (count <= 0 || static_cast<std::uint64_t>(count) <= picked) return 0;
  return static_cast<std::uint64_t>(count) - picked;
}

TableRow placement_row(const Json& placement, const Json& group) {
  const Json& hosts = member_or_null(group, "hosts");
  // Only an array counts as picked hosts: a lone string has a JSON size of 1, yet must show as 0
  // picked.
  const std::size_t picked = hosts.is_array() ? hosts.size() : 0;
  const std::int64_t count = int64_or_zero(member_or_null(group, "count"));
  return {field_text(placement, "name"),
          field_text(placement, "owner"),
          field_text(placement, "label"),
          field_text(group, "spread_value"),
          std::to_string(picked) + "/" + std::to_string(count),
          std::to_string(shortfall(count, picked)),
          value_text(hosts)};
}

}  // namespace

std::vector<std::string> placement_headers() {
  return {"PLACEMENT", "OWNER", "LABEL", "SPREAD", "PICKED", "SHORTFALL", "HOSTS"};
}

std::vector<TableRow> placement_rows(const Json& placement) {
  std::vector<TableRow> rows;
  const Json& groups = member_or_null(placement, "groups");
  if (!groups.is_array()) return rows;
  for (const Json& group : groups) rows.push_back(placement_row(placement, group));
  return rows;
}

}  // namespace wick
