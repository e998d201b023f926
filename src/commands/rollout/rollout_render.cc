/*
 * Turns rollout replies into text: list rows, the detail block with its stage table, the one-line
 * results and the progress line. Small helpers each read one part of the JSON and fall back to a
 * placeholder such as "-", "null" or 0, so a reply with missing members still gives a full text.
 * The printers pass render_reply a lambda that builds their text, and current_stage decides for
 * both the list row and the progress line whether there is a stage to name.
 */
#include "commands/rollout/rollout_render.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/shown_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

constexpr std::size_t kRolloutLabelWidth = 11;  // "change sets"

// "r{from} → r{to}" of a rollout.
std::string revisions_text(const Json& rollout) {
  return "r" + member_json_text(rollout, "from_revision") + " \u2192 r" + member_json_text(rollout, "to_revision");
}

// The stage the rollout is in; none when its index is no valid position in
// the stages.
const Json* current_stage(const Json& rollout) {
  // A floating-point index such as 0.0 gives no value here and so counts as no stage.
  const auto index = int64_value(member_or_null(rollout, "current_stage"));
  const Json& stages = member_or_null(rollout, "stages");
  if (!index || *index < 0 || !stages.is_array() || static_cast<std::uint64_t>(*index) >= stages.size()) {
    return nullptr;
  }
  // Points into the caller's JSON, so it is valid only while `rollout` lives unchanged.
  return &stages[static_cast<std::size_t>(*index)];
}

// The name of the stage the rollout is in, or "-".
std::string current_stage_text(const Json& rollout) {
  const Json* stage = current_stage(rollout);
  return stage ? field_text(*stage, "name") : "-";
}

// Rounds to two places: 0.123 gives "0.12" and 5 gives "5.00". The largest double has 309 digits
// before the point, so with sign, point, decimals and terminator it needs 314 bytes.
std::string two_decimals(double value) {
  char buffer[400];  // room for the widest double written in full
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// "{name} {value}/{threshold} ok|BREACHED|?"
std::string guardrail_text(const Json& guardrail) {
  // A missing name is empty rather than "-", so {"value": "high", "ok": null} gives " -/- ?" with
  // a leading space. The value "high" is no number, and an `ok` that is no boolean counts neither
  // as passed nor as breached.
  const Json& value = member_or_null(guardrail, "value");
  const Json& ok = member_or_null(guardrail, "ok");
  return member_string(guardrail, "name") + " " +
         (value.is_number() ? two_decimals(value.get<double>()) : std::string("-")) + "/" +
         value_text(member_or_null(guardrail, "threshold")) + " " +
         (ok.is_boolean() ? (ok.get<bool>() ? "ok" : "BREACHED") : "?");
}

// "{applied}/{total}" of a stage, counts that are no integers as 0.
std::string applied_text(const Json& stage) {
  return std::to_string(int64_or_zero(member_or_null(stage, "agents_applied"))) + "/" +
         std::to_string(int64_or_zero(member_or_null(stage, "agents_total")));
}

// Joins the guardrails into one cell with "; " between them; an absent list and an empty one both
// show "-".
TableRow stage_row(const Json& stage) {
  std::string guardrails;
  const Json& list = member_or_null(stage, "guardrails");
  if (list.is_array()) {
    for (const Json& guardrail : list) {
      if (!guardrails.empty()) guardrails += "; ";
      guardrails += guardrail_text(guardrail);
    }
  }
  // The cells must stay in the order of the headers that format_rollout gives to format_table.
  return {
      value_text(member_or_null(stage, "idx")),
      field_text(stage, "name"),
      field_text(stage, "state"),
      applied_text(stage),
      field_text(stage, "bake_time"),
      guardrails.empty() ? "-" : guardrails,
  };
}

// [4, 7] gives "CS-4, CS-7"; an empty array or anything that is no array gives "-".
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

std::vector<std::string> rollout_row_headers() {
  return {"ROLLOUT", "AGENT KIND", "STATE", "REVISIONS", "STAGE", "CREATED"};
}

// One cell for each entry of rollout_row_headers, in the same order; change the two together.
std::vector<std::string> rollout_row(const Json& rollout) {
  return {"RO-" + member_json_text(rollout, "number"),
          field_text(rollout, "agent_kind"),
          field_text(rollout, "state"),
          revisions_text(rollout),
          current_stage_text(rollout),
          time_text(rollout, "created_at")};
}

Status render_rollout(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return format_rollout(reply); });
}

// The one-line results escape a line feed in the server's text: a second
// line would pass for one of the program's own.
Status render_rollout_started(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    return "started RO-" + member_json_text(reply, "number") + " (" + terminal_text(field_text(reply, "agent_kind")) +
           ") " + revisions_text(reply) + "\n";
  });
}

Status render_rollout_state(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    return "RO-" + member_json_text(reply, "number") + ": " + terminal_text(field_text(reply, "state")) + "\n";
  });
}

std::string format_rollout(const Json& ro) {
  std::string state = field_text(ro, "state");
  const Json& halt_reason = member_or_null(ro, "halt_reason");
  // Added whatever the state is, giving for example "halted: guardrail breached"; a null or absent
  // reason leaves the state alone.
  if (halt_reason.is_string()) state += ": " + halt_reason.get<std::string>();

  const std::vector<DetailPair> fields{
      {"rollout", "RO-" + member_json_text(ro, "number") + " " + field_text(ro, "agent_kind")},
      {"state", state},
      {"revisions", revisions_text(ro)},
      {"change sets", change_sets_text(member_or_null(ro, "change_sets"))},
      {"policy", field_text(ro, "policy")},
      {"created", time_text(ro, "created_at") + " by " + field_text(ro, "created_by")},
  };
  // The width is the length of the longest label above, so a longer label needs the constant
  // raised with it.
  std::string out = format_aligned_fields(fields, kRolloutLabelWidth);

  std::vector<TableRow> rows;
  const Json& stages = member_or_null(ro, "stages");
  if (stages.is_array()) {
    for (const Json& stage : stages) rows.push_back(stage_row(stage));
  }
  if (!rows.empty()) {
    out += "\n" + format_table({"#", "STAGE", "STATE", "APPLIED", "BAKE", "GUARDRAILS"}, rows);
  }
  return out;
}

std::string rollout_progress_line(const Json& rollout) {
  // member_string makes a state that is no text empty, where field_text would put "-". The stage's
  // own name and state below do use field_text and so show "-" when absent.
  std::string line =
      "RO-" + shown_text(member_or_null(rollout, "number").dump()) + " " + shown_text(member_string(rollout, "state"));
  const Json* stage = current_stage(rollout);
  if (!stage) return line;
  return line + ": stage " + shown_text(field_text(*stage, "name")) + " " + shown_text(field_text(*stage, "state")) +
         " " + shown_text(applied_text(*stage));
}

}  // namespace wick
