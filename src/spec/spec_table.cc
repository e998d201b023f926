/*
 * Checks small tables of spec JSON and builds the texts that say where a problem lies. The key
 * check stops at the first unknown key, and the teams reader runs it before it looks at the list
 * itself. The prefix functions take a finished inner message and return a new string, so a caller
 * nests them from the inside out: the innermost call runs first and the outermost name ends up
 * leftmost.
 */
#include "spec/spec_table.h"

#include <algorithm>

#include "core/json.h"
#include "core/unicode.h"
#include "spec/record_reader.h"

namespace wick {
namespace {

constexpr std::string_view kEntryKeys[] = {"ensure", "options", "merge", "raw", "notes"};

bool is_entry_key(std::string_view key) {
  return std::find(std::begin(kEntryKeys), std::end(kEntryKeys), key) != std::end(kEntryKeys);
}

std::string joined(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text += message;
  return text;
}

}  // namespace

Status expect_table_with_keys(const Json& value, std::initializer_list<std::string_view> keys) {
  if (!value.is_object()) return Error("expected a table");
  for (const auto& [key, member] : value.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      return Error("unknown field " + quoted(key));
    }
  }
  return {};
}

Result<std::vector<std::string>> read_usable_by(const Json& spec) {
  auto usable_by = spec.find("usableBy");
  if (usable_by == spec.end()) return std::vector<std::string>{};
  // Fails without a `usableBy` prefix, unlike the list error below, so this text alone does not
  // name the place.
  WICK_TRY(expect_table_with_keys(*usable_by, {"teams"}));
  auto teams = usable_by->find("teams");
  if (teams == usable_by->end()) return std::vector<std::string>{};
  auto list = from_value_string_list(*teams);
  if (!list) return Error("usableBy.teams: " + list.error().to_string());
  return std::move(list).value();
}

std::string prefix_alerts_error(std::string_view message) { return joined("alerts: ", message); }
std::string prefix_params_error(std::string_view message) { return joined("params: ", message); }
std::string prefix_selector_error(std::string_view message) { return joined("selector: ", message); }
std::string prefix_tags_from_labels_error(std::string_view message) {
  return joined("tagsFromLabels: ", message) + " (a table of tag name = label key)";
}
std::string prefix_use_defaults_error(std::string_view message) { return joined("useDefaults: ", message); }
std::string prefix_uses_error(std::string_view message) { return joined("uses: ", message); }
std::string prefix_metadata_error(std::string_view message) { return joined("metadata: ", message); }
std::string prefix_spec_error(std::string_view message) { return joined("spec: ", message); }
std::string prefix_for_each_error(std::string_view instance_key, std::string_view message) {
  return "instances." + quoted(instance_key) + ".forEach: " + std::string(message);
}

std::string prefix_instance_error(const Json& entry, std::string_view instance_key, std::string_view message) {
  std::string plain = "instances." + quoted(instance_key) + ": " + std::string(message);
  // A key with a dot is already one joined key, so it gets no hint. The empty test also guards
  // begin() below, which needs a first member to point at.
  if (instance_key.find('.') != std::string_view::npos || !entry.is_object() || entry.empty()) {
    return plain;
  }
  const auto first = entry.begin();
  if (!first->is_object()) return plain;
  std::string suggested = std::string(instance_key) + "." + first.key();
  // Adds at most one more part. With `inputs` = {cpu: {options: ...}} the loop passes over
  // `options` and the hint is `inputs.cpu`; with `outputs` = {file: {main: ...}} it becomes
  // `outputs.file.main`. Deeper levels are not looked at.
  for (const auto& [key, value] : first->items()) {
    if (!is_entry_key(key)) {
      suggested += "." + key;
      break;
    }
  }
  return plain + "; instance keys are one quoted key: [spec.instances.\"" + suggested + "\"]";
}

}  // namespace wick
