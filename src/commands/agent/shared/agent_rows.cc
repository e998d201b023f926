/*
 * Turns agent records into the rows of a text table. Each row is built from one JSON record, with
 * plain members read directly and the sync, revision and flag cells composed by helpers. Absent or
 * mistyped members become "-" or are left out, so an incomplete record still gives a full row.
 */
#include "commands/agent/shared/agent_rows.h"

#include <vector>

#include "core/json.h"
#include "output/cell_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

namespace {

std::string sync_cell(const Json& agent) {
  std::string cell = field_text(agent, "sync");
  const Json& reason = member_or_null(agent, "sync_reason");
  // The reason is added even when sync itself is absent, which gives "- (unknown host)".
  if (reason.is_string()) cell += " (" + reason.get<std::string>() + ")";
  return cell;
}

// "r{revision}" of a revision reference, "-" without an integer revision.
std::string revision_cell(const Json& agent, std::string_view member) {
  const auto revision = int64_value(nested_member(agent, member, "revision"));
  return revision ? "r" + std::to_string(*revision) : "-";
}

struct Flag {
  std::string_view member;
  std::string_view word;
};
// The order here is the order of the words in the cell, whatever the order in the record.
constexpr Flag kFlags[] = {{"pending_approval", "pending-approval"}, {"quarantined", "quarantined"}};

// Only the boolean true raises a flag.
std::string flags_cell(const Json& agent) {
  std::string flags;
  for (const Flag& flag : kFlags) {
    if (member_or_null(agent, flag.member) != Json(true)) continue;
    if (!flags.empty()) flags += ',';
    flags += flag.word;
  }
  return flags.empty() ? "-" : flags;
}

}  // namespace

std::vector<std::string> agent_row_headers() {
  return {"HOST", "KIND", "VERSION", "HEALTH", "SYNC", "DESIRED", "APPLIED", "FLAGS"};
}

TableRow agent_row(const Json& agent) {
  // The cells must stay in the order of agent_row_headers, since only position ties a cell to its
  // header.
  return {field_text(agent, "host_name"),  field_text(agent, "kind"), field_text(agent, "version"),
          field_text(agent, "health"),     sync_cell(agent),          revision_cell(agent, "desired"),
          revision_cell(agent, "applied"), flags_cell(agent)};
}

std::string render_agent_rows(const Json& agents) {
  return format_table(agent_row_headers(), rows_of(agents, agent_row));
}

}  // namespace wick
