/*
 * Runs the offline rules over a parsed document and collects the findings in one vector.
 * check_spec_rules first applies the rules shared by all kinds, then picks the rules of one kind
 * by the alternative that the spec variant holds. Each check appends to the same `out` and none
 * stops the pass, so one document can give findings from several rules, in the order the checks
 * ran. Secret and ApprovalPolicy documents have no branch of their own and get only the shared
 * rules.
 */
#include "checks/spec_rules.h"

#include <array>
#include <string>
#include <variant>

#include "checks/diagnostic_builders.h"
#include "checks/instance_key.h"
#include "checks/journey_usage_rules.h"
#include "checks/policy_rules.h"
#include "checks/target_source.h"
#include "checks/template_validation.h"
#include "checks/use_checks.h"
#include "checks/workload_checks.h"
#include "core/json.h"
#include "core/names.h"
#include "core/text.h"
#include "core/unicode.h"
#include "spec/spec_document.h"

namespace wick {
namespace {

void check_common(std::string_view path, const SpecDocument& doc, std::vector<Diagnostic>& out) {
  const Metadata& meta = doc.metadata;
  if (!is_valid_object_name(doc.kind, meta.name)) {
    add_finding(out, path, "spec.invalid_name",
                "invalid " + std::string(fmt_spec_kind(doc.kind)) + " name " + quoted(meta.name), "metadata.name");
  }
  if (!is_valid_slug(meta.owner)) {
    add_finding(out, path, "spec.invalid_owner", "owner " + quoted(meta.owner) + " is not a team slug",
                "metadata.owner");
  }
  // The directory ends in '/', so "layersx/a.toml" does not count as being under "layers/", while
  // "layers/team-a/x.toml" does.
  std::string_view directory = spec_kind_directory(doc.kind);
  if (!path.starts_with(directory)) {
    add_finding(out, path, "spec.wrong_directory",
                "a " + std::string(fmt_spec_kind(doc.kind)) + " must live under " + std::string(directory), "");
  }
  for (const auto& [key, value] : meta.labels) {
    // A bad key and a bad value share one finding per label. The message quotes the key alone, so
    // an overlong value does not end up in it.
    if (!check_label_key(key) || !is_valid_label_value(value)) {
      add_finding(out, path, "spec.invalid_label", "invalid label " + quoted(key), "metadata.labels");
    }
  }
}

void check_layer(std::string_view path, const LayerSpec& layer, std::vector<Diagnostic>& out) {
  for (const auto& [key, instance] : layer.instances) {
    const std::string key_path = instance_key_path(key);
    if (auto message = check_instance_key(layer.agentKind, key)) {
      add_finding(out, path, "spec.instance_key", std::move(*message), key_path);
    }
    // The dot matters: a bare "settings" key is already refused by check_instance_key and gets no
    // second finding here.
    if (instance.raw && key.starts_with("settings.")) {
      add_finding(out, path, "spec.raw_settings", "settings instances cannot be raw", key_path);
    }
    // Only inputs that stay present are checked, so an entry with ensure = "absent" may keep a bad
    // type. A missing type passes; type = 5 is reported.
    if (layer.agentKind == AgentKind::ElasticAgent && key.starts_with("inputs.") &&
        instance.ensure == Ensure::Present && instance.options.is_object()) {
      auto type = instance.options.find("type");
      if (type != instance.options.end() && !type->is_string()) {
        add_finding(out, path, "elastic.input_type", "options.type must be a string", key_path);
      }
    }
  }
  // The uses are checked before the tags, and the tests expect their findings in that order.
  validate_uses(path, layer, out);
  if (layer.tags.contains("")) add_finding(out, path, "spec.invalid_tag", "empty tag key", "spec.tags");
}

std::string_view route_section(AgentKind kind) {
  switch (kind) {
    case AgentKind::Telegraf:
      return "outputs";
    case AgentKind::Vector:
      return "sinks";
    default:
      // Logstash gets its singular section here. ElasticAgent would as well, but check_route
      // returns before asking.
      return "output";
  }
}

bool is_route_plugin(std::string_view plugin, std::string_view section) {
  // The size test comes before the index, so plugin[section.size()] is always in range. With the
  // section "outputs" (7 bytes), both "outputs" and "outputs." fail the test, as 7 and 8 are not
  // above 8; "outputs.file" has 12 bytes and a '.' at index 7.
  if (!plugin.starts_with(section) || plugin.size() <= section.size() + 1 || plugin[section.size()] != '.') {
    return false;
  }
  for (char c : plugin.substr(section.size() + 1)) {
    if (!(is_ascii_lower(c) || is_ascii_digit(c) || c == '_')) return false;
  }
  return true;
}

void check_route(std::string_view path, const RouteSpec& route, std::vector<Diagnostic>& out) {
  const Json& output = route.output;
  // Elastic-agent outputs have no plugin wrapper, so only a string `type` is required here and the
  // other members are left alone.
  if (route.agentKind == AgentKind::ElasticAgent) {
    if (!member_or_null(output, "type").is_string()) {
      add_finding(out, path, "spec.invalid_route", "an elastic-agent route's output needs a type", "spec.output");
    }
    return;
  }
  const std::string_view section = route_section(route.agentKind);
  bool ok = output.is_object();
  if (ok) {
    for (const auto& [member, value] : output.items()) ok = ok && (member == "plugin" || member == "options");
    const Json& plugin = member_or_null(output, "plugin");
    // The order of the && terms matters: get_ref needs a string, so is_string() must come first.
    // `options` may be missing, and its content is not checked here.
    ok = ok && plugin.is_string() && is_route_plugin(plugin.get_ref<const std::string&>(), section);
  }
  if (!ok) {
    add_finding(out, path, "spec.invalid_route",
                "a " + std::string(fmt_agent_kind(route.agentKind)) + " route's output is { plugin = \"" +
                    std::string(section) + ".<plugin>\", options = { \u2026 } }",
                "spec.output");
  }
}

void check_settings(std::string_view path, const SettingsSpec& settings, std::vector<Diagnostic>& out) {
  std::visit(
      [&](const auto& record) {
        // A record with no matching check_settings_rules overload compiles to no check at all. A
        // new overload takes part only if it is declared in an included header and can be called
        // with these arguments.
        if constexpr (requires { check_settings_rules(path, record, out); }) {
          check_settings_rules(path, record, out);
        }
      },
      settings);
}

}  // namespace

std::string_view spec_kind_directory(SpecKind kind) {
  // Indexed by the numeric value of SpecKind, so the entries must stay in the enum's order and a
  // new kind needs both a new entry and a larger array size. The views point at string literals,
  // so the result stays valid for the whole run.
  static constexpr std::array<std::string_view, 12> kDirectories = {
      "layers/",   "routes/",     "secrets/",          "journeys/",
      "usage/",    "workloads/",  "policies/rollout/", "policies/approval/",
      "settings/", "placements/", "templates/",        "targets/"};
  return kDirectories[static_cast<std::size_t>(kind)];
}

std::vector<Diagnostic> check_spec_rules(std::string_view path, const SpecDocument& document) {
  std::vector<Diagnostic> out;
  check_common(path, document, out);
  const KindSpec& spec = document.spec;
  // The variant holds one alternative at a time, so the order of these branches does not affect
  // the result.
  if (const auto* layer = std::get_if<LayerSpec>(&spec)) check_layer(path, *layer, out);
  if (const auto* route = std::get_if<RouteSpec>(&spec)) check_route(path, *route, out);
  if (const auto* journey = std::get_if<Journey>(&spec)) check_journey_rules(path, *journey, out);
  if (const auto* usage = std::get_if<Usage>(&spec)) check_usage_rules(path, *usage, out);
  if (const auto* workload = std::get_if<Workload>(&spec)) {
    check_workload(path, document.metadata.name, *workload, out);
  }
  if (const auto* policy = std::get_if<RolloutPolicy>(&spec)) check_rollout_rules(path, *policy, out);
  if (const auto* settings = std::get_if<SettingsSpec>(&spec)) check_settings(path, *settings, out);
  if (const auto* placement = std::get_if<Placement>(&spec)) check_placement_rules(path, *placement, out);
  if (const auto* tmpl = std::get_if<TemplateSpec>(&spec)) validate_template(path, *tmpl, out);
  if (const auto* targets = std::get_if<Targets>(&spec)) check_target_source(path, *targets, out);
  return out;
}

}  // namespace wick
