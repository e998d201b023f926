// The entries of an explain reply: the key path, its effective value and the
// provenance steps, the winner first.
//
// The entry is generic over the step type it reads into, so a caller may
// read steps its own way; ExplainStep and read_explain_step are the usual
// choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/json.h"

namespace wick {

// One provenance step: the file that sets the value and how.
struct ExplainStep {
  std::optional<std::string> directive;  // none for "set", "absent" and non-texts
  std::string file;                      // empty when not a text
  std::optional<std::string> template_file;
  std::optional<std::string> use;
  std::vector<std::string> target_sets;    // the text items, in order
  std::optional<std::int64_t> precedence;  // only an integer that fits
  std::optional<Json> value;               // none when absent or null
  // Kept from the reply, though the explain text does not show them.
  std::optional<Json> object;
  std::optional<Json> template_;  // member `template`

  bool operator==(const ExplainStep&) const = default;
};

// Never fails: members of the wrong type read as unset.
ExplainStep read_explain_step(const Json& step);

template <class Step>
struct ExplainEntry {
  std::string path;           // empty when the entry has no string "path"
  std::optional<Json> value;  // none when "value" is absent or null
  std::vector<Step> steps;
};

// The values an entry's steps are read from: "winner" when present and not
// null, then every element of "overridden" when it is an array.
std::vector<const Json*> explain_step_values(const Json& entry);

// `read_step` reads one step value and never fails.
template <class ReadStep>
auto read_explain_entry(const Json& entry, ReadStep&& read_step) {
  using Step = std::decay_t<std::invoke_result_t<ReadStep&, const Json&>>;
  ExplainEntry<Step> out;
  const Json& path = member_or_null(entry, "path");
  if (path.is_string()) out.path = path.get<std::string>();
  const Json& value = member_or_null(entry, "value");
  if (!value.is_null()) out.value = value;
  for (const Json* step : explain_step_values(entry)) out.steps.push_back(read_step(*step));
  return out;
}

// One entry per element of the reply's "entries" array; none when it is not
// an array.
template <class ReadStep>
auto read_explain_entries(const Json& reply, ReadStep&& read_step) {
  using Entry = decltype(read_explain_entry(reply, read_step));
  std::vector<Entry> entries;
  const Json& items = member_or_null(reply, "entries");
  if (!items.is_array()) return entries;
  for (const Json& item : items) entries.push_back(read_explain_entry(item, read_step));
  return entries;
}

}  // namespace wick
