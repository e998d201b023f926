/*
 * Turns connector and workload replies into table text. A Column pairs a heading with the JSON
 * member that fills it, so most cells need no code. Where a cell is computed, a copy of the item
 * gets the computed value under the member name its column reads, and the table code then treats
 * it as any other. The reply itself stays unchanged.
 */
#include "commands/connector/connector_render.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

std::span<const Column> connector_columns() {
  // Static storage keeps the returned span valid after the call.
  static constexpr Column kColumns[] = {{"NAME", "name"},           {"ONLINE", "online"},
                                        {"VERSION", "version"},     {"ASSURANCE", "assurance"},
                                        {"INSTANCES", "instances"}, {"LAST SEEN", "last_seen_at"}};
  return kColumns;
}

Status render_connector(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kWorkloadColumns[] = {{"NAME", "name"},
                                                {"MANAGED", "managed"},
                                                {"REPLICAS", "replicas"},
                                                {"READY", "ready_replicas"},
                                                {"PODS", "pods"}};
  static constexpr Column kConditionColumns[] = {{"TYPE", "type"}, {"MESSAGE", "message"}};
  static constexpr Column kInstanceColumns[] = {{"HOST", "host"}, {"WORKLOAD", "workload"}, {"HEALTH", "health"},
                                                {"SYNC", "sync"}, {"VERSION", "version"},   {"FLAGS", "flags"}};
  return render_reply(ctx, reply, [&] {
    std::string text = format_fields({
        {"name", field_text(reply, "name")},
        {"id", field_text(reply, "id")},
        {"online", field_text(reply, "online")},
        {"version", field_text(reply, "version")},
        {"platform", field_text(reply, "platform")},
        {"assurance", field_text(reply, "assurance")},
        {"last seen", field_text(reply, "last_seen_at")},
    });
    // The table shows how many pods a workload has, not the pods.
    const Json workloads = with_derived_members(member_or_null(reply, "workloads"), [](Json& workload) {
      const Json& pods = member_or_null(workload, "pods");
      const std::size_t count = pods.is_array() ? pods.size() : 0;
      // The count is taken before this assignment, because pods refers to the very member being
      // replaced. Three pods give 3; a missing member or a string such as "none" gives 0.
      workload["pods"] = count;
    });
    text += "\nworkloads:\n" + table_of_items(workloads, kWorkloadColumns);
    const Json& conditions = member_or_null(reply, "conditions");
    // Without conditions the heading is left out too, whereas workloads and instances print their
    // headings even when empty.
    if (conditions.is_array() && !conditions.empty()) {
      text += "\nconditions:\n" + table_of_items(conditions, kConditionColumns);
    }
    text += "\ninstances:\n" + table_of_items(member_or_null(reply, "instance_list"), kInstanceColumns);
    return text;
  });
}

namespace {

// Both workload_headers and workload_row read this table, which keeps headings and cells in the
// same order.
constexpr Column kWorkloadColumns[] = {{"NAME", "name"},       {"STATE", "state"},     {"REASON", "reason"},
                                       {"VERSION", "version"}, {"APPLIED", "applied"}, {"READY", "ready"},
                                       {"REMOVED", "removed"}};

}  // namespace

std::vector<std::string> workload_headers() { return column_headers(kWorkloadColumns); }

TableRow workload_row(const Json& workload) {
  const Json derived = with_derived_members_of_item(workload, [](Json& item) {
    const Json& status = member_or_null(item, "status");
    // Counts that are missing become zero, so a workload without a status shows 0/0, and one with
    // 2 of 3 replicas ready shows 2/3.
    std::string ready = std::to_string(int64_or_zero(member_or_null(status, "ready_replicas"))) + "/" +
                        std::to_string(int64_or_zero(member_or_null(status, "replicas")));
    Json version = member_or_null(nested_member(item, "desired", "spec"), "version");
    // Written only after both values are built, since status refers into item. Members called
    // ready or version in the reply are overwritten here.
    item["ready"] = std::move(ready);
    item["version"] = std::move(version);
    if (member_or_null(item, "reason").is_null()) item["reason"] = "";
  });
  return row_cells(derived, kWorkloadColumns);
}

}  // namespace wick
