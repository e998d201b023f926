/*
 * Recognises directive tables in template options and tests them against the template that holds
 * them. The parser decides by shape alone whether a table is a directive, with no look at the
 * template. The walk offers it each value it reaches: a directive is tested and left closed, and
 * any other array or table is opened and its children are walked in turn. Problems are collected
 * as texts that start with the instance key.
 */
#include "checks/template_directives.h"

#include "core/json.h"
#include "core/unicode.h"
#include "spec/kind_spec.h"

namespace wick {
namespace {

// Whether every key of `object` is one of the two.
bool keys_within(const Json& object, std::string_view a, std::string_view b) {
  for (const auto& [key, value] : object.items()) {
    if (key != a && key != b) return false;
  }
  return true;
}

void test_directive(const TemplateDirective& directive, DirectiveContext& c) {
  const std::string key(c.instance_key);
  if (const auto* param = std::get_if<ParamDirective>(&directive)) {
    if (!c.spec.params.count(param->name)) c.errors.push_back(key + ": no parameter " + quoted(param->name));
  } else if (std::get_if<EachDirective>(&directive)) {
    if (!c.instance.for_each) c.errors.push_back(key + ": { each = true } needs forEach");
  } else if (const auto* component = std::get_if<ComponentDirective>(&directive)) {
    if (c.spec.agentKind != AgentKind::Vector && c.spec.agentKind != AgentKind::Logstash) {
      c.errors.push_back(key + ": component references are for vector and logstash templates");
      // One text is enough here: in a template of another kind, looking up the target would add
      // nothing.
      return;
    }
    auto target = c.spec.instances.find(component->name);
    // The current instance is in this map too, so a component may name itself. A target with
    // forEach is refused like a missing one.
    if (target == c.spec.instances.end() || target->second.for_each) {
      c.errors.push_back(key + ": component " + quoted(component->name) +
                         " is no instance of the template without forEach");
    }
  } else if (!c.telegraf) {
    // The other three alternatives are handled above, so this directive is a TagKeysDirective.
    c.errors.push_back(key + ": tagKeys is for telegraf templates");
  }
}

}  // namespace

std::optional<TemplateDirective> parse_template_directives(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  std::optional<std::string> format;
  // A format of another type is dropped, yet its key still counts as permitted below, so
  // `{"param":"p","format":5}` remains a directive.
  if (auto it = value.find("format"); it != value.end() && it->is_string()) format = it->get<std::string>();
  // A table with both param and each matches neither form, since each form excludes the other's
  // key.
  if (auto it = value.find("param"); it != value.end() && it->is_string() && keys_within(value, "param", "format")) {
    return ParamDirective{it->get<std::string>(), format};
  }
  if (auto it = value.find("each");
      it != value.end() && it->is_boolean() && it->get<bool>() && keys_within(value, "each", "format")) {
    return EachDirective{format};
  }
  // These two forms take no format, so a second key of any name makes the table ordinary data.
  if (value.size() == 1) {
    if (auto it = value.find("component"); it != value.end() && it->is_string()) {
      return ComponentDirective{it->get<std::string>()};
    }
    if (auto it = value.find("tagKeys"); it != value.end() && it->is_array()) {
      return TagKeysDirective{string_items(*it)};
    }
  }
  return std::nullopt;
}

void check_template_directives(const Json& value, DirectiveContext& context) {
  // An explicit stack: option tables may nest as deep as their reader allows.
  std::vector<const Json*> pending{&value};
  while (!pending.empty()) {
    const Json* current = pending.back();
    pending.pop_back();
    if (auto directive = parse_template_directives(*current)) {
      test_directive(*directive, context);
      continue;
    }
    if (current->is_array() || current->is_object()) {
      // Children go on in reverse, so that they come off in order; objects
      // iterate in key order.
      std::vector<const Json*> children;
      for (const auto& child : *current) children.push_back(&child);
      // For `[x, y]` the stack receives y and then x, so x and all beneath it are finished before
      // y is taken.
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
}

}  // namespace wick
