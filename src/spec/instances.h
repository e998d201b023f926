// The `spec.instances` table of Layers and Templates: one entry per agent
// plug-in instance, keyed by its instance key ("inputs.cpu").
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "spec/template_records.h"

namespace wick {

// The segments of one key path named under an instance's `merge` table.
// Ordered segment by segment; a prefix comes first.
using KeyPath = std::vector<std::string>;

enum class Ensure { Present, Absent };

struct Instance {
  Ensure ensure = Ensure::Present;
  Json options = Json::object();
  std::set<KeyPath> merge;  // the paths whose directive is append
  std::optional<std::string> raw;
  std::optional<std::string> notes;

  friend bool operator==(const Instance&, const Instance&) = default;
};

struct TemplateInstance {
  Instance instance;
  std::optional<ForEach> for_each;

  friend bool operator==(const TemplateInstance&, const TemplateInstance&) = default;
};

// A Layer's instances from the value of `instances` (nullptr: absent).
Result<std::map<std::string, Instance>> validate_instances(const Json* value);

// A Template's instances: every forEach, ensure and merge problem is reported
// before any problem of the rest of the entries.
Result<std::map<std::string, TemplateInstance>> read_template_instances(const Json* value);

// The instances as written back: `ensure` only when absent, empty parts left
// out, merge paths written once each.
Json instances_to_value(const std::map<std::string, Instance>& instances);

// Splits a merge key at its dots; a segment in double quotes may hold dots
// and backslash escapes.
Result<KeyPath> split_quoted_key_path(std::string_view text);

}  // namespace wick
