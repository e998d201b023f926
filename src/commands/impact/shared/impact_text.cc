/*
 * Builds the impact text on one string: aligned summary lines, a group table, then the
 * requirements. Null summary values are skipped, and the other two parts appear only for a
 * non-empty array, each starting with a newline that sets it off. Headers and impact_group_row use
 * the same key list, which keeps both at keys.size() + 1 cells.
 */
#include "commands/impact/shared/impact_text.h"

#include <algorithm>

#include "commands/impact/shared/dynamic_rows.h"
#include "core/json.h"
#include "core/text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/member_text.h"
#include "output/table.h"

namespace wick {
namespace {

// Only a JSON true counts; the number 1 or the text "true" does not.
bool is_true(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace

std::string format_impact(const Json& impact, const std::vector<std::string>& by) {
  static constexpr std::pair<const char*, const char*> kSummary[] = {{"agents_changed", "agents changed"},
                                                                     {"agents_render_error", "render errors"},
                                                                     {"distinct_artifacts", "distinct artifacts"},
                                                                     {"by_kind", "by kind"}};
  std::vector<DetailPair> pairs;
  std::size_t width = 0;
  for (const auto& [member, label] : kSummary) {
    const Json& value = member_or_null(impact, member);
    if (value.is_null()) continue;
    pairs.push_back({label, value_text(value)});
    // Only labels actually shown count: "agents changed" (14 characters) is filled to 18 when
    // "distinct artifacts" is shown too.
    width = std::max(width, pairs.back().label.size());
  }
  std::string out = format_aligned_fields(pairs, width);

  const Json& groups = member_or_null(impact, "groups");
  if (groups.is_array() && !groups.empty()) {
    std::vector<std::string> keys = by;
    // Only the first group is consulted, so a key that appears just in later groups gets no
    // column.
    if (keys.empty()) {
      const Json& first_key = member_or_null(groups.front(), "key");
      if (first_key.is_object()) {
        for (const auto& item : first_key.items()) keys.push_back(item.key());
      }
    }
    std::vector<std::string> headers;
    headers.reserve(keys.size() + 1);
    // Upper case is for display alone; the rows still look members up by the original spelling.
    for (const std::string& key : keys) headers.push_back(ascii_upper(key));
    headers.emplace_back("AGENTS");
    std::vector<TableRow> rows;
    rows.reserve(groups.size());
    for (const Json& group : groups) rows.push_back(impact_group_row(group, keys));
    out += "\n" + format_table(headers, rows);
  }

  const Json& requirements = member_or_null(impact, "requirements");
  if (requirements.is_array() && !requirements.empty()) {
    out += "\nrequirements:\n";
    for (const Json& r : requirements) {
      // A team that is not a string drops the word "team" as well.
      const Json& team = member_or_null(r, "team");
      out += "  " + member_string(r, "rule") +
             (team.is_string() ? " team " + member_string(r, "team") : std::string()) +
             (is_true(member_or_null(r, "four_eyes")) ? ", four eyes" : "") +
             (is_true(member_or_null(r, "satisfied")) ? " (satisfied)" : "") + ": " + member_string(r, "reason") + "\n";
    }
  }
  return out;
}

}  // namespace wick
