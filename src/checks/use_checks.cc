/*
 * Checks the template uses of a layer and appends what it finds without stopping the caller.
 * validate_uses first checks the default tags and labels alone, then visits the uses in turn:
 * name, template name, tags merged with the defaults, and finally each with value. Both tag checks
 * go through validate_use_tags, which reports at the path it is given.
 */
#include "checks/use_checks.h"

#include "checks/diagnostic_builders.h"
#include "checks/target_set_use.h"
#include "core/json.h"
#include "core/names.h"
#include "core/text.h"
#include "core/unicode.h"
#include "spec/kind_spec.h"

namespace wick {
namespace {

// Accepts a letter or underscore followed by letters, digits or underscores, but no leading double
// underscore: "_" and "_a" pass, "__a" and "1a" do not.
bool is_tag_name(std::string_view name) {
  if (name.empty()) return false;
  auto head = [](char c) { return is_ascii_letter(c) || c == '_'; };
  if (!head(name[0])) return false;
  for (char c : name) {
    if (!head(c) && !is_ascii_digit(c)) return false;
  }
  return name.substr(0, 2) != "__";
}

bool is_use_name(std::string_view name) {
  auto alnum = [](char c) { return is_ascii_lower(c) || is_ascii_digit(c); };
  // The empty test has to come first, because front and back need at least one character. Hyphen
  // and underscore are allowed inside only, so "a-b" passes and "a-" fails.
  if (name.empty() || name.size() > 63 || !alnum(name.front()) || !alnum(name.back())) {
    return false;
  }
  for (char c : name) {
    if (!alnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

bool is_reserved_tag(std::string_view name) {
  return name == "template_version" || name == "template" || name == "host";
}

// A `with` value of the form { label = "<key>" }: the key.
const std::string* label_reference(const Json& value) {
  // An object with further keys is not taken as a label reference.
  if (!value.is_object() || value.size() != 1) return nullptr;
  auto it = value.find("label");
  if (it == value.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

void check_with(std::string_view file, const std::string& path, const std::string& param, const Json& value,
                std::vector<Diagnostic>& out) {
  auto bad_label = [&](const std::string& key) {
    add_finding(out, file, "spec.invalid_label", "with." + param + ": invalid label key " + quoted(key), path);
  };
  if (const std::string* key = label_reference(value); key && !check_label_key(*key)) {
    bad_label(*key);
  }
  // The result has three outcomes: empty when the value is no target set use, an error when it is
  // a faulty one, and otherwise the parsed use, whose where labels are checked below.
  auto ref = check_target_set_use(value);
  if (!ref) return;
  if (!*ref) {
    add_finding(out, file, "targets.ref", "with." + param + ": " + ref->error().to_string(), path);
    return;
  }
  for (const WhereCondition& condition : ref->value().where) {
    if (condition.label && !check_label_key(condition.text)) bad_label(condition.text);
  }
}

}  // namespace

void validate_use_tags(const UseTagContext& context, std::string_view path,
                       const std::map<std::string, std::string>& tags,
                       const std::map<std::string, std::string>& alert_labels, std::vector<Diagnostic>& out) {
  // There is no return here, so the names and values are still checked for other agent kinds.
  if (!context.telegraf && (!tags.empty() || !alert_labels.empty())) {
    add_finding(out, context.file, "template.tags_telegraf", "tags and alertLabels of uses are for telegraf layers",
                path);
  }
  // Two separate passes put all findings about invalid entries before those about reserved names.
  // A reserved name is well formed, so with a valid value it is reported only by the second pass.
  for (const auto* map : {&tags, &alert_labels}) {
    for (const auto& [name, value] : *map) {
      if (!is_tag_name(name) || !is_valid_label_value(value)) {
        add_finding(out, context.file, "spec.invalid_tag", "invalid tag or label " + quoted(name), path);
      }
    }
  }
  for (const auto* map : {&tags, &alert_labels}) {
    for (const auto& [name, value] : *map) {
      if (is_reserved_tag(name)) {
        add_finding(out, context.file, "template.tag", "tag " + quoted(name) + " is reserved", path);
      }
    }
  }
  for (const auto& [name, value] : tags) {
    if (alert_labels.contains(name)) {
      add_finding(out, context.file, "template.tag", quoted(name) + " is both a tag and an alert label", path);
      // Only the first shared name in map order is reported, so this check adds at most one
      // finding per call.
      return;
    }
  }
}

void validate_uses(std::string_view file, const LayerSpec& layer, std::vector<Diagnostic>& out) {
  const UseTagContext context{layer.agentKind == AgentKind::Telegraf, file};
  validate_use_tags(context, "spec.useDefaults", layer.useDefaults.tags, layer.useDefaults.alertLabels, out);
  for (const auto& [name, use] : layer.uses) {
    const std::string path = "spec.uses." + name;
    if (!is_use_name(name)) {
      add_finding(out, file, "template.use_name",
                  "use name " + quoted(name) + " must match [a-z0-9][a-z0-9_-]*, at most 63 characters", path);
    }
    if (!is_valid_object_name(SpecKind::Template, use.template_)) {
      add_finding(out, file, "spec.invalid_name", "invalid template name " + quoted(use.template_), path);
    }
    // The merged sets are checked rather than the use's own, so that a tag from the defaults is
    // also compared with the alert labels of the use.
    validate_use_tags(context, path, merge_default_tags(use, layer.useDefaults),
                      merge_default_alert_labels(use, layer.useDefaults), out);
    for (const auto& [param, value] : use.with) check_with(file, path, param, value, out);
  }
}

}  // namespace wick
