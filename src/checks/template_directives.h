// Directive tables in the options of a template instance: small tables that
// stand for what a use of the template supplies.
//   { param = "name", format = "..." }  a parameter's value
//   { each = true, format = "..." }     the current item of the forEach
//   { component = "key" }               another instance of the template
//   { tagKeys = [...] }                 tag keys (Telegraf only)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

struct TemplateSpec;
struct TemplateInstance;

struct ParamDirective {
  std::string name;
  std::optional<std::string> format;
  bool operator==(const ParamDirective&) const = default;
};
struct EachDirective {
  std::optional<std::string> format;
  bool operator==(const EachDirective&) const = default;
};
struct ComponentDirective {
  std::string name;
  bool operator==(const ComponentDirective&) const = default;
};
struct TagKeysDirective {
  std::vector<std::string> keys;
  bool operator==(const TagKeysDirective&) const = default;
};

using TemplateDirective = std::variant<ParamDirective, EachDirective, ComponentDirective, TagKeysDirective>;

// The directive `value` is, or nothing when it is no directive table. A
// `format` that is not a text is ignored; tagKeys keeps only its texts.
std::optional<TemplateDirective> parse_template_directives(const Json& value);

// What the directives of one instance are tested against.
struct DirectiveContext {
  const TemplateSpec& spec;
  std::vector<std::string>& errors;  // the texts found are appended here
  std::string_view instance_key;
  const TemplateInstance& instance;
  bool telegraf;
};

// Walks `value` depth first (arrays in order, tables in key order; never
// into a directive) and appends one text per directive that does not fit.
void check_template_directives(const Json& value, DirectiveContext& context);

}  // namespace wick
