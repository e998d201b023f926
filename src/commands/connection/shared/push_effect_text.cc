/*
 * Turns the effect of a push into text in one of two layouts, chosen by whether its targets member
 * is an object. Both start with a block of aligned fields and go on with one indented line per
 * change; a positive count then adds a headed section of dropped records or problems. Missing or
 * mistyped members leave dashes, blanks or no lines at all, so a malformed effect still renders.
 */
#include "commands/connection/shared/push_effect_text.h"

#include <vector>

#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/member_text.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

constexpr std::size_t kTargetSetLabelWidth = 15;  // "version written"
constexpr std::size_t kInventoryLabelWidth = 19;  // "hosts losing labels"

// Lets the callers loop without a type check, as a value that is no array gives zero rounds. The
// result refers either to the argument or to the static array, so the argument must outlive its
// use.
const Json& array_or_empty(const Json& value) {
  static const Json empty = Json::array();
  return value.is_array() ? value : empty;
}

// A section count counts only as an integer above 0.
bool positive_count(const Json& count) {
  // Unsigned comes first because is_number_integer is true for unsigned values as well, and one
  // above the int64_t maximum could turn negative when read as signed. The values -1, 2.0 and "2"
  // all end up false.
  if (count.is_number_unsigned()) return count.get<std::uint64_t>() > 0;
  return count.is_number_integer() && count.get<std::int64_t>() > 0;
}

std::string agents_changed(const Json& effect) {
  return field_text(effect, "agents_changed") + " of " + field_text(effect, "agents_total");
}

// Needs both objects: the agent counts sit on the effect, the other values on its targets member,
// passed as t.
std::string target_set_form(const Json& effect, const Json& t) {
  const std::vector<DetailPair> fields{
      {"target set", field_text(t, "set")},       {"targets", field_text(t, "count")},
      {"added", field_text(t, "added")},          {"removed", field_text(t, "removed")},
      {"changed", field_text(t, "changed")},      {"version written", field_text(t, "version")},
      {"agents changed", agents_changed(effect)},
  };
  std::string out = format_aligned_fields(fields, kTargetSetLabelWidth);
  // A malformed entry keeps its line. The entry 5 gives three spaces: two of indent and the one
  // between the empty change and key.
  for (const Json& change : array_or_empty(member_or_null(t, "changes"))) {
    out += "  " + member_string(change, "change") + " " + member_string(change, "key") + "\n";
  }
  const Json& dropped_count = member_or_null(t, "dropped_count");
  // The count opens the section and appears in its heading; the list's length is not consulted. A
  // count of 2 without a list gives the heading alone, and a count of 0 hides a list that has
  // entries.
  if (positive_count(dropped_count)) {
    out += "dropped records (" + to_json_compact(dropped_count) + "):\n";
    for (const Json& record : array_or_empty(member_or_null(t, "dropped"))) {
      out += "  " + (record.is_string() ? single_line(record.get_ref<const std::string&>()) : std::string()) + "\n";
    }
  }
  return out;
}

// A label's old or new value; anything but a string shows as an en dash.
std::string label_side(const Json& change, std::string_view side) {
  const Json& value = member_or_null(change, side);
  return value.is_string() ? single_line(value.get_ref<const std::string&>()) : "–";
}

std::string host_change_line(const Json& change) {
  std::string labels;
  const Json& label_changes = member_or_null(change, "labels");
  if (label_changes.is_object()) {
    // Labels follow the object's iteration order, not that of the reply text: role, env, tier come
    // out as env, role, tier.
    for (const auto& [name, value] : label_changes.items()) {
      if (!labels.empty()) labels += ", ";
      labels += single_line(name) + ": " + label_side(value, "before") + " → " + label_side(value, "after");
    }
  }
  // Compares with the JSON value true, so a created member of "yes" or 1 adds no marker.
  const bool created = member_or_null(change, "created") == Json(true);
  return "  " + member_string(change, "host") + (created ? " (created)" : "") + ": " + labels + "\n";
}

std::string inventory_form(const Json& effect) {
  const std::vector<DetailPair> fields{
      {"records", field_text(effect, "records")},
      {"matched", field_text(effect, "matched")},
      {"hosts created", field_text(effect, "hosts_created")},
      {"hosts changed", field_text(effect, "hosts_changed")},
      {"hosts losing labels", field_text(effect, "hosts_losing_labels")},
      {"agents changed", agents_changed(effect)},
      {"keys changed", field_text(effect, "keys_changed")},
      {"sensitive keys", field_text(effect, "sensitive_keys")},
      {"members added", field_text(effect, "members_added")},
      {"members removed", field_text(effect, "members_removed")},
      {"members pending", field_text(effect, "members_pending")},
  };
  std::string out = format_aligned_fields(fields, kInventoryLabelWidth);
  for (const Json& change : array_or_empty(member_or_null(effect, "changes"))) {
    out += host_change_line(change);
  }
  // An empty entry still prints four spaces: two of indent and the two separators.
  for (const Json& change : array_or_empty(member_or_null(effect, "member_changes"))) {
    out += "  " + member_string(change, "change") + " " + member_string(change, "user") + " " +
           member_string(change, "team") + "\n";
  }
  const Json& problem_count = member_or_null(effect, "problem_count");
  if (positive_count(problem_count)) {
    out += "problems (" + to_json_compact(problem_count) + "):\n";
    for (const Json& problem : array_or_empty(member_or_null(effect, "problems"))) {
      out += "  " + member_string(problem, "code") + " " + member_string(problem, "key") + ": " +
             member_string(problem, "detail") + "\n";
    }
  }
  return out;
}

}  // namespace

std::string format_push_effect(const Json& effect) {
  const Json& targets = member_or_null(effect, "targets");
  // An absent targets member and a null effect both read as null here and so take the inventory
  // form.
  return targets.is_object() ? target_set_form(effect, targets) : inventory_form(effect);
}

}  // namespace wick
