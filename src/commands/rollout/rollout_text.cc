/*
 * Turns a rollout's JSON into terminal text. format_rollout builds the detail block first, then
 * passes each element of the stages array through stage_row, which joins that stage's guardrails
 * into one cell. Missing members fall back to placeholders such as a dash, null, 0 or ?, so a
 * partial reply, or one that is no object at all, still prints.
 */
#include "commands/rollout/rollout_text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/member_text.h"
#include "output/table.h"

namespace wick {
namespace {

constexpr std::size_t kRolloutLabelWidth = 11;  // "change sets"

std::string two_decimals(double value) {
  // DBL_MAX has 309 digits before the point; with a sign, the point, two decimals and the
  // terminator that makes 314 bytes.
  char buffer[400];  // room for the widest double written in full
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// "{name} {value}/{threshold} ok|BREACHED|?"
std::string guardrail_text(const Json& guardrail) {
  const Json& value = member_or_null(guardrail, "value");
  const Json& ok = member_or_null(guardrail, "ok");
  // A value that is no number shows as a dash, and an ok that is no boolean as ?. So {"value":
  // "high", "ok": null} gives " -/- ?", with a leading space because the name is absent.
  return member_string(guardrail, "name") + " " +
         (value.is_number() ? two_decimals(value.get<double>()) : std::string("-")) + "/" +
         value_text(member_or_null(guardrail, "threshold")) + " " +
         (ok.is_boolean() ? (ok.get<bool>() ? "ok" : "BREACHED") : "?");
}

TableRow stage_row(const Json& stage) {
  std::string guardrails;
  const Json& list = member_or_null(stage, "guardrails");
  if (list.is_array()) {
    for (const Json& guardrail : list) {
      if (!guardrails.empty()) guardrails += "; ";
      guardrails += guardrail_text(guardrail);
    }
  }
  // The cells must stay in the order of the headers in format_rollout. A count that is no integer
  // within int64 reads as 0: the string "3" of 2.0 gives 0/0.
  return {
      value_text(member_or_null(stage, "idx")),
      field_text(stage, "name"),
      field_text(stage, "state"),
      std::to_string(int64_or_zero(member_or_null(stage, "agents_applied"))) + "/" +
          std::to_string(int64_or_zero(member_or_null(stage, "agents_total"))),
      field_text(stage, "bake_time"),
      guardrails.empty() ? "-" : guardrails,
  };
}

std::string change_sets_text(const Json& change_sets) {
  std::string text;
  if (change_sets.is_array()) {
    for (const Json& number : change_sets) {
      if (!text.empty()) text += ", ";
      text += "CS-" + to_json_compact(number);
    }
  }
  return text.empty() ? "-" : text;
}

}  // namespace

std::string format_rollout(const Json& ro) {
  std::string state = field_text(ro, "state");
  const Json& halt_reason = member_or_null(ro, "halt_reason");
  // A null or absent reason adds nothing, not even the colon.
  if (halt_reason.is_string()) state += ": " + halt_reason.get<std::string>();

  const std::vector<DetailPair> fields{
      {"rollout", "RO-" + member_json_text(ro, "number") + " " + field_text(ro, "agent_kind")},
      {"state", state},
      {"revisions", "r" + member_json_text(ro, "from_revision") + " → r" +
                        member_json_text(ro, "to_revision")},
      {"change sets", change_sets_text(member_or_null(ro, "change_sets"))},
      {"policy", field_text(ro, "policy")},
      {"created", time_text(ro, "created_at") + " by " + field_text(ro, "created_by")},
  };
  std::string out = format_aligned_fields(fields, kRolloutLabelWidth);

  std::vector<TableRow> rows;
  const Json& stages = member_or_null(ro, "stages");
  if (stages.is_array()) {
    for (const Json& stage : stages) rows.push_back(stage_row(stage));
  }
  // Without this check a rollout with no stages would end in an empty line and bare headers.
  if (!rows.empty()) {
    out += "\n" + format_table({"#", "STAGE", "STATE", "APPLIED", "BAKE", "GUARDRAILS"}, rows);
  }
  return out;
}

}  // namespace wick
