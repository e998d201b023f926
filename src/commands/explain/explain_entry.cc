/*
 * Reads the loosely typed JSON of explain replies into plain values, treating a missing or
 * mistyped member as unset. One function fills a single step, the other gathers an entry's steps
 * for whichever reader the caller chose.
 */
#include "commands/explain/explain_entry.h"

#include "core/json.h"

namespace wick {
namespace {

std::optional<std::string> optional_string_member(const Json& object, std::string_view key) {
  const Json& member = member_or_null(object, key);
  if (!member.is_string()) return std::nullopt;
  return member.get<std::string>();
}

// Only null or absent gives nullopt; false, 0 and "" are kept as values.
std::optional<Json> value_member(const Json& object, std::string_view key) {
  const Json& member = member_or_null(object, key);
  if (member.is_null()) return std::nullopt;
  return member;
}

}  // namespace

ExplainStep read_explain_step(const Json& step) {
  ExplainStep out;
  out.directive = optional_string_member(step, "directive");
  // Both words read as no directive, while an empty string stays a directive.
  if (out.directive == "set" || out.directive == "absent") out.directive.reset();
  out.file = optional_string_member(step, "file").value_or("");
  out.template_file = optional_string_member(step, "template_file");
  out.use = optional_string_member(step, "use");
  const Json& sets = member_or_null(step, "target_sets");
  if (sets.is_array()) {
    for (const Json& item : sets) {
      if (item.is_string()) out.target_sets.push_back(item.get<std::string>());
    }
  }
  out.precedence = int64_value(member_or_null(step, "precedence"));
  out.value = value_member(step, "value");
  out.object = value_member(step, "object");
  out.template_ = value_member(step, "template");
  return out;
}

// The pointers refer into entry, so it must outlive the result unchanged. A null winner is
// skipped, but null elements of overridden are kept.
std::vector<const Json*> explain_step_values(const Json& entry) {
  std::vector<const Json*> values;
  const Json& winner = member_or_null(entry, "winner");
  if (!winner.is_null()) values.push_back(&winner);
  const Json& overridden = member_or_null(entry, "overridden");
  if (overridden.is_array()) {
    for (const Json& step : overridden) values.push_back(&step);
  }
  return values;
}

}  // namespace wick
