/*
 * Holds the table-mode texts of the changeset commands. The render functions pass render_reply the
 * JSON reply together with a lambda that builds the text, while the format functions return
 * strings and print nothing. Diagnostics go through one helper wherever they appear, so the
 * validation, submit and detail texts show them alike. The lambdas capture their arguments by
 * reference and are meant for use during the render_reply call alone.
 */
#include "commands/changeset/changeset_render.h"

#include <string>
#include <string_view>
#include <vector>

#include "api/diagnostic_list.h"
#include "api/http_transport.h"
#include "commands/framework/command_context.h"
#include "commands/impact/shared/impact_text.h"
#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/diagnostic_text.h"
#include "output/indented_lines.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// Has to match the longest label in format_change_set, which is 12 characters long.
constexpr std::size_t kChangeSetLabelWidth = 12;  // "external ref"

// One line per diagnostic, each after `indent`: those that read, then
// those that did not.
std::string diagnostic_lines(const DiagnosticList& diagnostics, std::string_view indent) {
  // Entries that could not be read still get a line, so a finding in an unknown shape is not lost.
  // As they come last, the output can differ from the order in the reply.
  std::string out;
  for (const Diagnostic& d : diagnostics.read) out += std::string(indent) + format_diagnostic(d) + "\n";
  for (const UnreadableDiagnostic& u : diagnostics.unreadable) {
    out += std::string(indent) + format_unreadable_diagnostic(u) + "\n";
  }
  return out;
}

// "  [x] rule (team): reason — approved by a, b"
std::string requirement_line(const Json& requirement) {
  // Compared with the JSON value true, so a string such as "true" leaves the box blank.
  const bool satisfied = member_or_null(requirement, "satisfied") == Json(true);
  std::string scope;
  // The first member that is a string gives the scope, so a pattern shows only when there is no
  // usable team.
  for (const char* member : {"team", "pattern"}) {
    const Json& value = member_or_null(requirement, member);
    if (value.is_string()) {
      // Team, pattern and approver names go through single_line because a requirement has just one
      // line to itself.
      scope = " (" + single_line(value.get_ref<const std::string&>()) + ")";
      break;
    }
  }
  std::string approvers;
  for (const std::string& name : string_items(member_or_null(requirement, "satisfied_by"))) {
    approvers += (approvers.empty() ? "" : ", ") + single_line(name);
  }
  std::string line = std::string("  [") + (satisfied ? "x" : " ") + "] " + member_string(requirement, "rule") + scope +
                     ": " + member_string(requirement, "reason");
  if (!approvers.empty()) line += " — approved by " + approvers;
  return line + "\n";
}

// Each pair is a heading and the member of a review item that fills the column.
constexpr Column kReviewColumns[] = {
    {"REVIEWER", "reviewer"}, {"DECISION", "decision"}, {"CURRENT", "current"},
    {"AS", "acting_teams"},   {"AT", "created_at"},     {"COMMENT", "comment"},
};

}  // namespace

// The order must match the cells of change_set_row, as nothing else ties a heading to its value.
std::vector<std::string> change_set_row_headers() {
  return {"CHANGE SET", "STATE", "APPROVED", "VALIDATED", "AUTHOR", "BASE", "TITLE"};
}

// Gives seven cells whatever the change set holds, since missing members become placeholder text.
// Number 12 with base_revision 41 yields "CS-12" first and "r41" sixth.
std::vector<std::string> change_set_row(const Json& change_set) {
  return {"CS-" + member_json_text(change_set, "number"),
          field_text(change_set, "state"),
          value_text(member_or_null(change_set, "approved")),
          value_text(member_or_null(change_set, "validated")),
          field_text(change_set, "author"),
          "r" + member_json_text(change_set, "base_revision"),
          field_text(change_set, "title")};
}

Status render_change_set_validation(const CommandContext& ctx, const Json& reply, bool valid) {
  return render_reply(ctx, reply, [&] { return format_change_set_validation(reply, valid); });
}

Status render_revert_draft(const CommandContext& ctx, const Json& reply, std::int64_t revision, std::string_view link) {
  // For number 12, revision 41 and two changed files, the first line reads "CS-12 draft reverting
  // r41: 2 file(s)", and the link follows on its own line.
  return render_reply(ctx, reply, [&] {
    return "CS-" + member_json_text(reply, "number") + " draft reverting r" + std::to_string(revision) + ": " +
           member_json_text(reply, "files_changed") + " file(s)\n" + std::string(link) + "\n";
  });
}

Status render_review(const CommandContext& ctx, const Json& reply, const Json& change_set) {
  // The decision and the teams come from the reply, the number from the change set that was read
  // before the review was sent.
  return render_reply(ctx, reply, [&] {
    return member_string(reply, "decision") + " CS-" + member_json_text(change_set, "number") + " as " +
           field_text(reply, "acting_teams") + "\n";
  });
}

// Two documents are needed here: the change set supplies its number, the reply the new revision
// and the rollouts.
Status render_merge(const CommandContext& ctx, const Json& reply, const Json& change_set) {
  return render_reply(ctx, reply, [&] {
    std::string text =
        "merged CS-" + member_json_text(change_set, "number") + " as r" + member_json_text(reply, "revision") + "\n";
    const Json& rollouts = member_or_null(reply, "rollouts");
    // A reply without a rollouts array, or with an empty one, leaves the "merged" line on its own.
    if (rollouts.is_array()) {
      for (const Json& rollout : rollouts) {
        text += "rollout RO-" + member_json_text(rollout, "number") + " (" + member_string(rollout, "agent_kind") +
                ") " + member_string(rollout, "state") + "\n";
      }
    }
    return text;
  });
}

Status render_submit(const CommandContext& ctx, const Json& reply, std::string_view link) {
  return render_reply(ctx, reply, [&] {
    std::string text;
    // Findings come first and without indent, so the state and the link end the output.
    text += diagnostic_lines(parse_diagnostics(nested_member(reply, "validation", "diagnostics")), "");
    text += "CS-" + member_json_text(reply, "number") + " " + member_string(reply, "state");
    // ", approved" needs the JSON value true; false, null and a missing member all leave the state
    // alone.
    if (member_or_null(reply, "approved") == Json(true)) text += ", approved";
    text += "\n" + std::string(link) + "\n";
    return text;
  });
}

// The caller decides the verdict; the findings are printed but not weighed.
std::string format_change_set_validation(const Json& change_set, bool passed) {
  std::string out;
  const Json& validation = member_or_null(change_set, "validation");
  out += diagnostic_lines(parse_diagnostics(member_or_null(validation, "diagnostics")), "");
  out += "CS-" + member_json_text(change_set, "number") + ": validation " + (passed ? "passed" : "failed") + "\n";
  return out;
}

std::string change_set_link(const HttpTransport& client, const Json& number) {
  // Without a configured server the base is empty and the link becomes a bare path such as
  // "/change-sets/12".
  std::string base = client.transport_base_url().value_or("");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/change-sets/" + to_json_compact(number);
}

// The field block is written for every input, while each section below depends on its own data and
// brings its own blank line and heading.
std::string format_change_set(const Json& cs, const Json& reviews, std::string_view link) {
  const std::vector<DetailPair> fields{
      {"change set", "CS-" + member_json_text(cs, "number") + " " + member_string(cs, "title")},
      {"state", field_text(cs, "state")},
      {"external ref", field_text(cs, "external_ref")},
      {"author", field_text(cs, "author")},
      {"base", "r" + member_json_text(cs, "base_revision")},
      {"files", field_text(cs, "files_changed")},
      {"validated", value_text(member_or_null(cs, "validated"))},
      {"approved", value_text(member_or_null(cs, "approved"))},
      {"link", std::string(link)},
  };
  std::string out = format_aligned_fields(fields, kChangeSetLabelWidth);

  // The lines are built before the heading so that an empty result can suppress it. Unreadable
  // entries count too: a list of nothing else still shows the section.
  const std::string validation =
      diagnostic_lines(parse_diagnostics(member_or_null(member_or_null(cs, "validation"), "diagnostics")), "  ");
  if (!validation.empty()) out += "\nvalidation:\n" + validation;

  const Json& impact = member_or_null(cs, "impact");
  // An empty object still opens the section; null or a missing member does not.
  if (impact.is_object()) {
    out += "\nimpact:\n";
    append_indented_lines(format_impact(impact, {}), out);
  }

  const Json& requirements = member_or_null(cs, "requirements");
  if (requirements.is_array() && !requirements.empty()) {
    out += "\nrequirements:\n";
    for (const Json& requirement : requirements) out += requirement_line(requirement);
  }

  // The reviews document is a listing with its rows under "items", and without rows the heading is
  // left out.
  const Json& items = member_or_null(reviews, "items");
  if (items.is_array() && !items.empty()) {
    out += "\nreviews:\n";
    append_indented_lines(table_of_items(items, kReviewColumns), out);
  }
  return out;
}

}  // namespace wick
