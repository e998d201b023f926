/*
 * Converts between the JSON value of a spec file and the typed document. Reading checks the top
 * level in a fixed order, stops at the first problem, and hands metadata and spec to their own
 * readers, whose errors get a prefix. Writing goes through document_to_value to spec_to_value,
 * which picks a writer by the type held in the variant. Layers, routes and templates are written
 * by the helpers here, which leave out optional members that are unset or empty, so a key written
 * as empty in the source can vanish on the way back.
 */
#include "spec/spec_document.h"

#include "core/json.h"
#include "core/unicode.h"
#include "spec/spec_table.h"

namespace wick {
namespace {

Json agent_kind_value(AgentKind kind) { return Json(std::string(fmt_agent_kind(kind))); }

Json teams_value(const UsableBy& usable_by) { return Json{{"teams", Json(usable_by.teams)}}; }

Json string_map_value(const std::map<std::string, std::string>& map) { return Json(map); }

// The keys precedence, agentKind and selector are written unconditionally, the others only when
// they hold something. A layer with precedence -5 and everything else empty gives
// {"agentKind":"telegraf","precedence":-5,"selector":{}}.
Json layer_value(const LayerSpec& layer) {
  Json value = Json::object();
  // The JSON library keeps signed and unsigned integers as distinct number types and parses
  // non-negative ones as unsigned. The cast gives 10 the type it would have after parsing, while
  // -5 must stay signed or it would wrap to a huge number.
  if (layer.precedence >= 0) {
    value["precedence"] = static_cast<std::uint64_t>(layer.precedence);
  } else {
    value["precedence"] = layer.precedence;
  }
  value["agentKind"] = agent_kind_value(layer.agentKind);
  if (layer.agentVersions) value["agentVersions"] = layer.agentVersions->text;
  if (!layer.routes.empty()) value["routes"] = Json(layer.routes);
  value["selector"] = label_selector_to_json(layer.selector);
  if (!layer.tags.empty()) value["tags"] = string_map_value(layer.tags);
  if (!layer.tagsFromLabels.empty()) value["tagsFromLabels"] = string_map_value(layer.tagsFromLabels);
  if (layer.upgradeTo) value["upgradeTo"] = *layer.upgradeTo;
  // The key goes only when both members are empty; alert labels alone are enough to keep it.
  if (!layer.useDefaults.tags.empty() || !layer.useDefaults.alertLabels.empty()) {
    value["useDefaults"] = serialize_use_defaults(layer.useDefaults);
  }
  if (!layer.uses.empty()) value["uses"] = serialize_use_map(layer.uses);
  if (!layer.instances.empty()) value["instances"] = instances_to_value(layer.instances);
  return value;
}

// An empty output is still written as {}, unlike an empty list of teams, which drops the whole
// usableBy key.
Json route_value(const RouteSpec& route) {
  Json value = Json::object();
  value["agentKind"] = agent_kind_value(route.agentKind);
  if (!route.usableBy.teams.empty()) value["usableBy"] = teams_value(route.usableBy);
  value["output"] = route.output;
  return value;
}

Json template_value(const TemplateSpec& spec) {
  Json value = Json::object();
  value["agentKind"] = agent_kind_value(spec.agentKind);
  if (!spec.usableBy.teams.empty()) value["usableBy"] = teams_value(spec.usableBy);
  if (spec.useTag) value["useTag"] = *spec.useTag;
  if (!spec.params.empty()) value["params"] = serialize_param_map(spec.params);
  // A template entry pairs a plain instance with an optional forEach, while instances_to_value
  // takes plain instances. The instances are therefore written first and forEach is added to the
  // finished objects: {"a": {"raw": "r"}, "b": {}} becomes {"a": {"forEach": {"param": "p"},
  // "raw": "r"}, "b": {}}.
  if (!spec.instances.empty()) {
    std::map<std::string, Instance> instances;
    for (const auto& [key, entry] : spec.instances) instances.emplace(key, entry.instance);
    Json written = instances_to_value(instances);
    for (const auto& [key, entry] : spec.instances) {
      if (entry.for_each) written[key]["forEach"] = serialize_for_each(*entry.for_each);
    }
    value["instances"] = std::move(written);
  }
  if (!spec.alerts.empty()) value["alerts"] = serialize_alert_map(spec.alerts);
  return value;
}

Json settings_value(const SettingsSpec& settings) {
  struct Writer {
    Json operator()(const TelegrafSettings& s) const { return serialize_telegraf_settings(s); }
    Json operator()(const ElasticSettings& s) const { return serialize_elastic_settings(s); }
    Json operator()(const VectorSettings& s) const { return serialize_vector_settings(s); }
    Json operator()(const LogstashSettings& s) const { return serialize_logstash_settings(s); }
    Json operator()(const JourneySettings& s) const { return serialize_journey_settings(s); }
    Json operator()(const UsageSettings& s) const { return serialize_usage_settings(s); }
    Json operator()(const RetentionSettings& s) const { return serialize_retention_settings(s); }
    Json operator()(const AssistantSettings& s) const { return serialize_assistant_settings(s); }
    Json operator()(const AlertingSettings& s) const { return serialize_alerting_settings(s); }
  };
  // The visitor has no catch-all, so a settings type added to the variant needs its own overload
  // before this compiles.
  return std::visit(Writer{}, settings);
}

}  // namespace

Result<SpecDocument> read_spec_document(const Json& value) {
  if (!value.is_object()) return Error("document must be a table");
  // Unknown keys are reported ahead of missing ones: {"zeta": 1, "kind": "Layer"} fails on zeta,
  // not on the absent apiVersion.
  for (const auto& [key, member] : value.items()) {
    if (key != "apiVersion" && key != "kind" && key != "metadata" && key != "spec") {
      return Error("unknown top-level key " + quoted(key));
    }
  }
  // An absent member and one of the wrong type get the same message, so apiVersion = 1 is also
  // reported as missing.
  const Json& api_version = member_or_null(value, "apiVersion");
  if (!api_version.is_string()) return Error("missing apiVersion");
  if (api_version != "v1") {
    return Error("unsupported apiVersion " + quoted(api_version.get<std::string>()) + ", expected " + quoted("v1"));
  }
  const Json& kind_text = member_or_null(value, "kind");
  if (!kind_text.is_string()) return Error("missing kind");
  SpecDocument document;
  WICK_ASSIGN(document.kind, parse_spec_kind(kind_text.get_ref<const std::string&>()));
  auto metadata_value = value.find("metadata");
  if (metadata_value == value.end()) return Error("missing [metadata]");
  auto metadata = dispatch_metadata_value(*metadata_value);
  if (!metadata) return Error(prefix_metadata_error(metadata.error().to_string()));
  document.metadata = std::move(metadata).value();
  // The kind and the metadata must be read by now, as both are passed on; for Settings the name
  // decides which settings type is read. An absent spec is read as an empty table, leaving it to
  // the kind to accept that: Settings named telegraf does, Layer fails for want of a precedence.
  auto spec_value = value.find("spec");
  auto spec =
      read_kind_spec(document.kind, document.metadata.name, spec_value == value.end() ? Json::object() : *spec_value);
  if (!spec) return Error(prefix_spec_error(spec.error().to_string()));
  document.spec = std::move(spec).value();
  return document;
}

// The kind comes from document.kind and the spec from the type held in document.spec. Nothing here
// compares the two, so whoever builds a document by hand must keep them matching. The spec key is
// written even if the source had none.
Json document_to_value(const SpecDocument& document) {
  return Json{{"apiVersion", "v1"},
              {"kind", std::string(fmt_spec_kind(document.kind))},
              {"metadata", serialize_metadata(document.metadata)},
              {"spec", spec_to_value(document.spec)}};
}

Json spec_to_value(const KindSpec& spec) {
  struct Writer {
    Json operator()(const LayerSpec& s) const { return layer_value(s); }
    Json operator()(const RouteSpec& s) const { return route_value(s); }
    Json operator()(const TemplateSpec& s) const { return template_value(s); }
    Json operator()(const SettingsSpec& s) const { return settings_value(s); }
    Json operator()(const Secret& s) const { return serialize_secret(s); }
    Json operator()(const Journey& s) const { return serialize_journey(s); }
    Json operator()(const Usage& s) const { return serialize_usage(s); }
    Json operator()(const Workload& s) const { return serialize_workload(s); }
    Json operator()(const RolloutPolicy& s) const { return serialize_rollout_policy(s); }
    Json operator()(const ApprovalPolicy& s) const { return serialize_approval_policy(s); }
    Json operator()(const Placement& s) const { return serialize_placement(s); }
    Json operator()(const Targets& s) const { return serialize_targets(s); }
  };
  return std::visit(Writer{}, spec);
}

}  // namespace wick
