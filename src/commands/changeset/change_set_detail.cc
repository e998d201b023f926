/*
 * Lays out one change set as text: a block of aligned fields that is present for every input, then
 * up to four headed sections. Members are read through helpers that accept missing values, so a
 * sparse or malformed document gives placeholders or fewer sections. The reviews come in as a
 * separate document, and the link is ready-made by the caller.
 */
#include "commands/changeset/change_set_detail.h"

#include "commands/impact_text.h"
#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/diagnostic_list.h"
#include "output/diagnostic_text.h"
#include "output/indented_lines.h"
#include "output/member_text.h"
#include "output/table.h"

namespace wick {
namespace {

// Length of the longest label in the block, so a longer label added there needs a new width.
constexpr std::size_t kChangeSetLabelWidth = 12;  // "external ref"

// "  [x] rule (team): reason — approved by a, b"
std::string requirement_line(const Json& requirement) {
  // The box is ticked for the JSON value true alone; the string "yes" or a missing member leaves
  // it blank.
  const bool satisfied = member_or_null(requirement, "satisfied") == Json(true);
  std::string scope;
  for (const char* member : {"team", "pattern"}) {
    const Json& value = member_or_null(requirement, member);
    if (value.is_string()) {
      scope = " (" + value.get<std::string>() + ")";
      break;
    }
  }
  std::string approvers;
  for (const std::string& name : string_items(member_or_null(requirement, "satisfied_by"))) {
    approvers += approvers.empty() ? name : ", " + name;
  }
  std::string line = std::string("  [") + (satisfied ? "x" : " ") + "] " +
                     member_string(requirement, "rule") + scope + ": " +
                     member_string(requirement, "reason");
  if (!approvers.empty()) line += " — approved by " + approvers;
  return line + "\n";
}

constexpr Column kReviewColumns[] = {
    {"REVIEWER", "reviewer"}, {"DECISION", "decision"}, {"CURRENT", "current"},
    {"AS", "acting_teams"},   {"AT", "created_at"},     {"COMMENT", "comment"},
};

}  // namespace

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

  // Parsed before the heading is written, because a list can hold entries that yield no
  // diagnostic, and the heading would then stand over nothing.
  const auto diagnostics = parse_diagnostics(member_or_null(member_or_null(cs, "validation"), "diagnostics"));
  if (!diagnostics.empty()) {
    out += "\nvalidation:\n";
    for (const Diagnostic& d : diagnostics) out += "  " + format_diagnostic(d) + "\n";
  }

  const Json& impact = member_or_null(cs, "impact");
  if (impact.is_object()) {
    out += "\nimpact:\n";
    append_indented_lines(format_impact(impact, {}), out);
  }

  const Json& requirements = member_or_null(cs, "requirements");
  if (requirements.is_array() && !requirements.empty()) {
    out += "\nrequirements:\n";
    for (const Json& requirement : requirements) out += requirement_line(requirement);
  }

  // Reviews arrive as a listing whose rows are under "items"; a null document simply has none.
  const Json& items = member_or_null(reviews, "items");
  if (items.is_array() && !items.empty()) {
    out += "\nreviews:\n";
    append_indented_lines(table_of_items(items, kReviewColumns), out);
  }
  return out;
}

}  // namespace wick
