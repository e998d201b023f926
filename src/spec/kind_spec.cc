/*
 * Turns the JSON `spec` of one document into its typed record and gives up at the first problem it
 * meets. read_kind_spec picks the reader: Layer, Route and Template tables go key by key through
 * the functions here, Settings goes through a table of readers looked up by object name, and the
 * other kinds hand a copy to their own deserializer. The order of the reads inside a reader
 * decides which error a spec with several problems gets, and the tests pin that order. Nothing is
 * shared between calls; the input is only read, and what is kept from it is copied into the
 * record.
 */
#include "spec/kind_spec.h"

#include <limits>

#include "core/json.h"
#include "core/unicode.h"
#include "spec/record_reader.h"
#include "spec/spec_table.h"

namespace wick {
namespace {

// Passes a success through untouched and rebuilds a failure as a new error with `prefix` before
// its text, so "invalid type: ..." becomes "routes: invalid type: ...".
template <class T>
Result<T> with_text(Result<T> result, std::string_view prefix) {
  if (result) return result;
  return Error(std::string(prefix) + result.error().to_string());
}

// Accepts any JSON integer that fits a signed 64-bit number. A parsed -3 is stored as signed and a
// parsed 7 as unsigned, hence the two branches. 3.0 is a float and 9223372036854775808 is one
// above the maximum, so both end in the same error as an absent key.
Result<std::int64_t> read_precedence(const Json& spec) {
  const Json& value = member_or_null(spec, "precedence");
  // is_number_integer is true for unsigned values too; they are left to the next branch because
  // reading a large one as signed would wrap to a negative precedence.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  return Error("missing or non-integer precedence");
}

// An absent `tags` gives an empty map. The members are visited in key order, so {"b": 1, "a": 2}
// is refused for tags.a.
Result<std::map<std::string, std::string>> read_tags(const Json& spec) {
  std::map<std::string, std::string> tags;
  auto value = spec.find("tags");
  if (value == spec.end()) return tags;
  if (!value->is_object()) return Error("tags must be a table");
  for (const auto& [key, tag] : value->items()) {
    if (!tag.is_string()) return Error("tags." + key + " must be a string");
    tags.emplace(key, tag.get<std::string>());
  }
  return tags;
}

// Checks the type first, then the agent kind, then the version, so a number in a telegraf layer is
// refused as a non-string. Needs the layer's agent kind to be read already. The text is returned
// as written, not the parsed version.
Result<std::optional<std::string>> read_upgrade_to(const Json& spec, AgentKind kind) {
  auto value = spec.find("upgradeTo");
  if (value == spec.end()) return std::optional<std::string>();
  if (!value->is_string()) return Error("upgradeTo must be a string");
  if (kind != AgentKind::ElasticAgent) return Error("upgradeTo is for elastic-agent layers");
  const std::string& text = value->get_ref<const std::string&>();
  if (!parse_semantic_version(text)) {
    return Error("upgradeTo " + quoted(text) + " is not a version like 9.5.6");
  }
  return std::optional<std::string>(text);
}

// Tells an absent key (nullptr) from one that is present with a null value. The pointer leads into
// `table`, so it must not outlive or be kept across a change of it.
const Json* find_member(const Json& table, const char* key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : &*it;
}

// Reads the member `key` into `field` when it is present; a refusal of the
// record reader is put after the member's prefix.
template <class T>
Status read_member(const Json& spec, const char* key, Result<T> (*read)(const Json&),
                   std::string (*prefix)(std::string_view), T& field) {
  const Json* value = find_member(spec, key);
  // Absence is a success that leaves `field` at the default its struct gave it.
  if (value == nullptr) return {};
  auto record = read(*value);
  if (!record) return Error(prefix(record.error().to_string()));
  field = std::move(record).value();
  return {};
}

// The key check comes first, so a misspelt key is reported even when required members are missing
// as well. The members are then read into `layer` one after another, and a failure drops the
// half-filled layer.
Result<KindSpec> read_layer(const Json& spec) {
  WICK_TRY(expect_table_with_keys(spec, {"precedence", "agentKind", "agentVersions", "routes", "selector", "tags",
                                         "tagsFromLabels", "upgradeTo", "useDefaults", "uses", "instances"}));
  LayerSpec layer;
  WICK_ASSIGN(layer.precedence, read_precedence(spec));
  WICK_ASSIGN(layer.agentKind, read_agent_kind(spec));
  if (const Json* versions = find_member(spec, "agentVersions")) {
    if (!versions->is_string()) return Error("agentVersions must be a string");
    WICK_ASSIGN(layer.agentVersions, parse_agent_versions(versions->get<std::string>()));
  }
  // Unlike the optional members, an absent selector is an error; a layer for every host has to say
  // so with an empty table.
  const Json* selector = find_member(spec, "selector");
  if (selector == nullptr) return Error("missing selector (use selector = {} for every host)");
  auto read_selector = label_selector_from_table(*selector);
  if (!read_selector) return Error(prefix_selector_error(read_selector.error().to_string()));
  layer.selector = std::move(read_selector).value();
  WICK_ASSIGN(layer.tags, read_tags(spec));
  WICK_TRY(read_member(spec, "tagsFromLabels", &from_value_string_map, &prefix_tags_from_labels_error,
                       layer.tagsFromLabels));
  // tagsFromLabels is a sorted map, so the clash reported is the first by tag name: with env and z
  // on both sides it is env. Without a `tags` table the lookup finds nothing.
  std::vector<std::string> label_tags;
  for (const auto& [tag, label] : layer.tagsFromLabels) label_tags.push_back(tag);
  if (auto both = find_table_key(label_tags, member_or_null(spec, "tags"))) {
    return Error("tag " + *both + " is both in tags and tagsFromLabels");
  }
  // Must follow the read of agentKind: before it, the field still holds its Telegraf default and
  // every upgradeTo string would be refused.
  WICK_ASSIGN(layer.upgradeTo, read_upgrade_to(spec, layer.agentKind));
  WICK_TRY(read_member(spec, "useDefaults", &from_value_use_defaults, &prefix_use_defaults_error, layer.useDefaults));
  WICK_TRY(read_member(spec, "uses", &from_value_use_map, &prefix_uses_error, layer.uses));
  WICK_ASSIGN(layer.routes, decode_routes_key(spec));
  WICK_ASSIGN(layer.instances, validate_instances(find_member(spec, "instances")));
  return KindSpec(std::move(layer));
}

// `output` is required and kept as raw JSON, its content unchecked here. An empty table is
// accepted, while an absent member and a non-table share one error.
Result<KindSpec> read_route(const Json& spec) {
  WICK_TRY(expect_table_with_keys(spec, {"agentKind", "usableBy", "output"}));
  RouteSpec route;
  WICK_ASSIGN(route.agentKind, read_agent_kind(spec));
  WICK_ASSIGN(route.usableBy.teams, read_usable_by(spec));
  const Json* output = find_member(spec, "output");
  if (output == nullptr || !output->is_object()) {
    return Error("route needs an [spec.output] table");
  }
  route.output = *output;
  return KindSpec(std::move(route));
}

// Only agentKind is required. params and alerts are read before usableBy, so a spec wrong in all
// three reports params.
Result<KindSpec> read_template(const Json& spec) {
  WICK_TRY(expect_table_with_keys(spec, {"agentKind", "usableBy", "useTag", "params", "instances", "alerts"}));
  TemplateSpec spec_of_template;
  WICK_ASSIGN(spec_of_template.agentKind, read_agent_kind(spec));
  if (const Json* use_tag = find_member(spec, "useTag")) {
    if (!use_tag->is_string()) return Error("useTag must be a string");
    spec_of_template.useTag = use_tag->get<std::string>();
  }
  WICK_TRY(read_member(spec, "params", &from_value_param_map, &prefix_params_error, spec_of_template.params));
  WICK_TRY(read_member(spec, "alerts", &from_value_alert_map, &prefix_alerts_error, spec_of_template.alerts));
  WICK_ASSIGN(spec_of_template.usableBy.teams, read_usable_by(spec));
  WICK_ASSIGN(spec_of_template.instances, read_template_instances(find_member(spec, "instances")));
  return KindSpec(std::move(spec_of_template));
}

// Lifts a record of one settings type into the SettingsSpec variant, which gives the readers in
// the table below a common return type.
template <class T>
Result<SettingsSpec> settings_of(Result<T> record) {
  if (!record) return Error(record.error().to_string());
  return SettingsSpec(std::move(record).value());
}

// Pairs a Settings object name with its reader; a plain function pointer is enough because the
// lambdas capture nothing.
struct SettingsSort {
  std::string_view name;
  Result<SettingsSpec> (*read)(const Json&);
};

// The rows follow the order of the SettingsSpec alternatives, and the error for an unknown name
// lists them in this order. A new settings record needs a row here and an alternative there.
constexpr SettingsSort kSettingsSorts[] = {
    {"telegraf", [](const Json& v) { return settings_of(from_value_telegraf_settings(v)); }},
    {"elastic-agent", [](const Json& v) { return settings_of(from_value_elastic_settings(v)); }},
    {"vector", [](const Json& v) { return settings_of(from_value_vector_settings(v)); }},
    {"logstash", [](const Json& v) { return settings_of(from_value_logstash_settings(v)); }},
    {"journeys", [](const Json& v) { return settings_of(from_value_journey_settings(v)); }},
    {"usage", [](const Json& v) { return settings_of(from_value_usage_settings(v)); }},
    {"retention", [](const Json& v) { return settings_of(from_value_retention_settings(v)); }},
    {"assistant", [](const Json& v) { return settings_of(from_value_assistant_settings(v)); }},
    {"alerting", [](const Json& v) { return settings_of(from_value_alerting_settings(v)); }},
};

// Names are compared exactly, so "Telegraf" is refused. The list for the error is gathered during
// the search and is complete only when no row matched.
Result<KindSpec> read_settings(std::string_view name, const Json& spec) {
  std::string names;
  for (const SettingsSort& sort : kSettingsSorts) {
    if (sort.name == name) {
      WICK_ASSIGN(SettingsSpec settings, sort.read(spec));
      return KindSpec(std::move(settings));
    }
    names += (names.empty() ? "" : ", ") + std::string(sort.name);
  }
  return Error("unknown Settings object " + quoted(name) + "; expected one of " + names);
}

// The other kinds, read whole from a copy of the spec value.
template <class T>
Result<KindSpec> whole(Result<T> (*read)(Json), const Json& spec) {
  auto record = read(Json(spec));
  if (!record) return Error(record.error().to_string());
  // The record's type selects the KindSpec alternative, which works because no type occurs there
  // twice.
  return KindSpec(std::move(record).value());
}

}  // namespace

// The switch has no default label, so a compiler that checks enum switches can point out a kind
// added without a case.
Result<KindSpec> read_kind_spec(SpecKind kind, std::string_view name, const Json& spec) {
  switch (kind) {
    case SpecKind::Layer:
      return read_layer(spec);
    case SpecKind::Route:
      return read_route(spec);
    case SpecKind::Template:
      return read_template(spec);
    case SpecKind::Settings:
      return read_settings(name, spec);
    case SpecKind::Secret:
      return whole(&deserialize_secret, spec);
    case SpecKind::Journey:
      return whole(&deserialize_journey, spec);
    case SpecKind::Usage:
      return whole(&deserialize_usage, spec);
    case SpecKind::Workload:
      return whole(&deserialize_workload, spec);
    case SpecKind::RolloutPolicy:
      return whole(&deserialize_rollout_policy, spec);
    case SpecKind::ApprovalPolicy:
      return whole(&deserialize_approval_policy, spec);
    case SpecKind::Placement:
      return whole(&deserialize_placement, spec);
    case SpecKind::Targets:
      return whole(&deserialize_targets, spec);
  }
  return Error("unknown SpecKind");
}

// Shared by Layer, Route and Template, so the refusal of glimmerwick-agent holds for all three. A
// value that is not a string is reported as missing.
Result<AgentKind> read_agent_kind(const Json& spec) {
  const Json& value = member_or_null(spec, "agentKind");
  if (!value.is_string()) return Error("missing agentKind");
  WICK_ASSIGN(AgentKind kind, parse_agent_kind(value.get_ref<const std::string&>()));
  if (kind == AgentKind::GlimmerwickAgent) {
    return Error("agentKind glimmerwick-agent is configured by Journey and Usage objects");
  }
  return kind;
}

// Keeps a copy of the text beside the parsed requirement, and quotes the text in the error.
Result<AgentVersions> parse_agent_versions(std::string_view text) {
  auto requirement = parse_version_requirement(text);
  if (!requirement) {
    return Error("agentVersions " + quoted(text) + ": " + requirement.error().to_string());
  }
  return AgentVersions{std::string(text), std::move(requirement).value()};
}

Result<std::vector<std::string>> decode_routes_key(const Json& spec) {
  const Json* routes = find_member(spec, "routes");
  if (routes == nullptr) return std::vector<std::string>{};
  return with_text(from_value_string_list(*routes), "routes: ");
}

// The order of `keys` decides, not that of the table: z, b, a against a table with a and b gives
// b. A value that is not a table has no keys.
std::optional<std::string> find_table_key(const std::vector<std::string>& keys, const Json& table) {
  if (!table.is_object()) return std::nullopt;
  for (const std::string& key : keys) {
    if (table.contains(key)) return key;
  }
  return std::nullopt;
}

std::map<std::string, std::string> merge_default_tags(const Use& use, const UseDefaults& defaults) {
  std::map<std::string, std::string> tags = defaults.tags;
  // Assignment by index replaces a default of the same name, where emplace would keep it: defaults
  // a=1, b=2 with use tags b=3, c=4 give a=1, b=3, c=4.
  for (const auto& [key, value] : use.tags) tags[key] = value;
  return tags;
}

std::map<std::string, std::string> merge_default_alert_labels(const Use& use, const UseDefaults& defaults) {
  std::map<std::string, std::string> labels = defaults.alertLabels;
  // Same rule as for tags: a label only in the defaults survives, one in both takes the use's
  // value.
  for (const auto& [key, value] : use.alertLabels) labels[key] = value;
  return labels;
}

}  // namespace wick
