/*
 * Validates a template as a whole: its parameters, instances, tags and alerts, with a finding for
 * each rule broken. Parameters and instances are checked one by one, while two sets gather what
 * has to agree or differ across them. The instance step hands the options to the directive walk
 * and turns the texts it returns into findings. Alerts come last and are skipped altogether when
 * the template cannot carry them, since each of their checks would rest on that.
 */
#include "checks/template_validation.h"

#include <set>
#include <string>
#include <utility>

#include "checks/alert_rule.h"
#include "checks/diagnostic_builders.h"
#include "checks/instance_key.h"
#include "checks/param_value.h"
#include "checks/tag_name.h"
#include "checks/template_directives.h"
#include "core/duration.h"
#include "core/text.h"
#include "core/unicode.h"
#include "promql/check_promql.h"
#include "spec/kind_spec.h"
#include "spec/name_case.h"

namespace wick {
namespace {

bool is_word_char(char c) { return is_ascii_alnum(c) || c == '_'; }

// True for an empty text, so the callers test for that themselves, and do so before they read the
// first character.
bool all_word_chars(std::string_view text) {
  for (char c : text) {
    if (!is_word_char(c)) return false;
  }
  return true;
}

bool is_param_name(std::string_view name) {
  return !name.empty() && name.size() <= 63 && is_ascii_letter(name[0]) && all_word_chars(name);
}

bool is_alert_name(std::string_view name) {
  return !name.empty() && name.size() <= 128 && is_ascii_upper(name[0]) && all_word_chars(name);
}

// Prometheus reserves label names that start with two underscores for internal use. A single
// leading underscore is accepted.
bool is_alert_label(std::string_view name) {
  return !name.empty() && (is_ascii_letter(name[0]) || name[0] == '_') && all_word_chars(name) &&
         name.substr(0, 2) != "__";
}

// Empty segments are kept: `a..b` gives a, an empty text and b. The result has at least one
// segment even for an empty key, so reading the first one is valid.
std::vector<std::string> split_key(std::string_view key) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = key.find('.', start);
    segments.emplace_back(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return segments;
    start = dot + 1;
  }
}

// Serves for a single run: the sets fill up as the checks proceed, so a second run on the same
// object would report its own entries as repeats. The template and the diagnostics are held by
// reference and must outlive it.
struct TemplateCheck {
  std::string_view file;
  const TemplateSpec& spec;
  std::vector<Diagnostic>& out;
  bool telegraf;
  // Marker fields already taken. `applied` is there from the start, so no alert parameter can
  // claim it.
  std::set<std::string> markers{"applied"};
  // The distinct pairs of parameter and tag named by tagged forEach entries; being a set, it stays
  // at one entry while they all agree.
  std::set<std::pair<std::string, std::string>> tagged_pairs{};

  void add(std::string_view code, std::string message, std::string_view path) {
    add_finding(out, file, code, std::move(message), path);
  }

  void check_param(const std::string& name, const Param& p) {
    const std::string path = "spec.params." + name;
    if (!is_param_name(name)) {
      add("template.param_name", "parameter name " + quoted(name) + " must match [A-Za-z][A-Za-z0-9_]*", path);
    }
    if (p.default_) {
      if (auto failure = check_param_value(p, *p.default_)) {
        add("template.param_default", "default of " + name + ": " + *failure, path);
      }
      // A default would never be used if each use has to supply the value. This is reported even
      // when the default itself is also invalid.
      if (p.required) add("template.param_default", "parameter " + name + " is required and has a default", path);
    }
    if (!p.values.empty() && p.type != ParamType::String) {
      add("template.param_values", "values are for string parameters (" + name + ")", path);
    }
    if (p.alert) {
      if (p.type != ParamType::Integer && p.type != ParamType::Number) {
        add("template.alert_param", "alert parameter " + name + " must be an integer or number", path);
      }
      if (!telegraf) add("template.alerts_telegraf", "alert parameters are for telegraf templates", path);
      // The insert fails when the field is taken, so two parameters whose names convert to the
      // same snake-case text collide, although the names themselves differ. The name is recorded
      // even if the tests above have failed.
      if (!markers.insert(camel_to_snake(name)).second) {
        add("template.alert_param", "alert parameter " + name + " repeats or reserves a marker field", path);
      }
    }
  }

  void check_instance(const std::string& key, const TemplateInstance& instance) {
    const std::string path = instance_key_path(key);
    if (auto failure = check_instance_key(spec.agentKind, key)) {
      add("spec.instance_key", *failure, path);
      // The tests below read the key's segments, so a malformed key ends the check of this
      // instance, its options included.
      return;
    }
    const std::vector<std::string> segments = split_key(key);
    if (segments[0] == "settings") add("template.settings", "templates hold no settings instances", path);
    bool component_kind = spec.agentKind == AgentKind::Vector || spec.agentKind == AgentKind::Logstash;
    // `sources.a.x` has the three segments needed here; a key of two would leave no name for the
    // component id.
    if (component_kind && segments.size() != 3) {
      add("template.vector_name",
          key + ": " + std::string(fmt_agent_kind(spec.agentKind)) +
              " template instances are named (<section>.<type>.<name>), the name joins the component id",
          path);
    }
    // A find at position 0 means the name starts with `marker-`. So `marker` and `marker-x` are
    // reserved, while `markers` is not.
    if (segments.size() == 3 && (segments[2] == "marker" || segments[2].rfind("marker-", 0) == 0)) {
      add("template.reserved_name", key + ": instance names marker and marker-\u2026 are reserved", path);
    }
    if (instance.for_each) check_for_each(key, *instance.for_each, path);
    std::vector<std::string> errors;
    DirectiveContext context{spec, errors, key, instance, telegraf};
    check_template_directives(instance.instance.options, context);
    // The walk knows nothing of findings or paths, so its texts are filed here, all under the path
    // of the instance.
    for (auto& error : errors) add("template.reference", std::move(error), path);
  }

  void check_for_each(const std::string& key, const ForEach& for_each, const std::string& path) {
    auto param = spec.params.find(for_each.param);
    if (param == spec.params.end()) {
      add("template.unknown_param", key + ": forEach names no parameter " + quoted(for_each.param), path);
    } else if (param->second.type != ParamType::List) {
      add("template.for_each", key + ": forEach parameter " + for_each.param + " is not a list", path);
    }
    // An untagged forEach is finished here and takes no part in the comparison of pairs in run().
    if (!for_each.tag) return;
    const std::string& tag = *for_each.tag;
    if (!telegraf) add("template.tags_telegraf", "forEach tags are for telegraf templates", path);
    // A forEach tag equal to useTag is refused even if it is valid by itself, because both would
    // then write to the same tag.
    if (!is_valid_tag_name(tag) || (spec.useTag && tag == *spec.useTag)) {
      add("template.tag", key + ": invalid or reserved forEach tag " + quoted(tag), path);
    }
    // Recorded even after a finding above, so that differing tags are still noticed when one of
    // them is invalid.
    tagged_pairs.emplace(for_each.param, tag);
  }

  void check_alert(const std::string& name, const Alert& alert) {
    const std::string path = "spec.alerts." + name;
    if (!is_alert_name(name)) {
      add("template.alert_name", "alert name " + quoted(name) + " must match [A-Z][A-Za-z0-9_]*", path);
    }
    // Equal means both or neither is set. The check stops here, as the rule rendered below needs
    // one definite form.
    if (alert.expr.has_value() == alert.absent.has_value()) {
      add("template.alert", "alert " + name + " has either expr or absent", path);
      return;
    }
    // The name beside each value serves the message and the path alike: a bad `for_` is reported
    // at a path ending in `.for`.
    const std::pair<const char*, const std::string*> durations[] = {{"window", &alert.window}, {"for", &alert.for_}};
    for (const auto& [field, value] : durations) {
      if (!parse_duration(*value)) {
        add("spec.invalid_duration", "alert " + name + ": invalid " + field + " " + quoted(*value), path + "." + field);
      }
    }
    for (const auto& [label, value] : alert.labels) {
      if (!is_alert_label(label))
        add("template.alert_label", "alert " + name + ": invalid label " + quoted(label), path);
    }
    if (alert.expr) {
      for (const auto& reference : find_param_references(*alert.expr)) {
        auto param = spec.params.find(reference);
        // It is not enough that the parameter exists: it must also be marked as an alert
        // parameter.
        if (param == spec.params.end() || !param->second.alert) {
          add("template.alert_param", "alert " + name + ": $param." + reference + " is no alert parameter", path);
        }
      }
    }
    // The complete rendered rule is checked and not just `expr`, so alerts with `absent` are
    // covered too. An unknown parameter reference does not prevent this step, and one alert can
    // give both findings.
    if (auto error = check_promql(render_alert_rule("t", "v", spec, alert, {}))) {
      add("template.promql", "alert " + name + ": " + *error, path);
    }
  }

  void run() {
    for (const auto& [name, p] : spec.params) check_param(name, p);
    if (spec.instances.empty())
      add("template.no_instances", "a template needs at least one instance", "spec.instances");
    for (const auto& [key, instance] : spec.instances) check_instance(key, instance);
    // Has to follow the instance loop, which fills the set.
    if (tagged_pairs.size() > 1) {
      add("template.for_each", "every tagged forEach of a template names the same parameter and tag", "spec.instances");
    }
    if (spec.useTag) {
      if (!telegraf) add("template.tags_telegraf", "useTag is for telegraf templates", "spec.useTag");
      if (!is_valid_tag_name(*spec.useTag)) {
        add("template.tag", "invalid or reserved useTag " + quoted(*spec.useTag), "spec.useTag");
      }
    }
    // From here on a missing precondition gives one finding for the template and ends the run,
    // instead of one for each alert. Alert parameters are tested separately in check_param, so
    // they are reported even when there are no alerts.
    if (spec.alerts.empty()) return;
    if (!telegraf) {
      add("template.alerts_telegraf", "alerts are for telegraf templates", "spec.alerts");
      return;
    }
    if (!spec.useTag) {
      add("template.use_tag", "a template with alerts sets useTag: its alerts tell the uses apart by it",
          "spec.useTag");
      return;
    }
    // Reached with a telegraf template that sets useTag, though the tag itself may have been found
    // invalid above.
    for (const auto& [name, alert] : spec.alerts) check_alert(name, alert);
  }
};

}  // namespace

void validate_template(std::string_view file, const TemplateSpec& spec, std::vector<Diagnostic>& diagnostics) {
  // The two sets are left to their initial values, so each template starts with fresh ones and
  // nothing is carried over from an earlier call.
  TemplateCheck check{file, spec, diagnostics, spec.agentKind == AgentKind::Telegraf};
  check.run();
}

}  // namespace wick
