/*
 * Tests a value in two steps: first its JSON shape against the parameter's type, then, for the
 * text types, its membership in the allowed list.
 */
#include "checks/param_value.h"

#include "core/duration.h"
#include "core/json.h"
#include "core/unicode.h"
#include "spec/record_enums.h"
#include "spec/template_records.h"

namespace wick {
namespace {

bool fits_type(ParamType type, const Json& value) {
  switch (type) {
    case ParamType::String:
      return value.is_string();
    case ParamType::Integer:
      return value.is_number_integer();
    case ParamType::Number:
      return value.is_number();
    case ParamType::Boolean:
      return value.is_boolean();
    case ParamType::Duration:
      return value.is_string() && parse_duration(value.get<std::string>()).ok();
    case ParamType::List:
      return value.is_array();
    case ParamType::Table:
      // A table holding a secretRef key is refused, so an object never fits both Table and Secret.
      return value.is_object() && !value.contains("secretRef");
    case ParamType::Secret: {
      if (!value.is_object()) return false;
      auto it = value.find("secretRef");
      return it != value.end() && it->is_string();
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> check_param_value(const Param& param, const Json& value) {
  if (!fits_type(param.type, value)) {
    // The enumerator's integer value indexes the name table, so the two must stay in the same
    // order.
    return "expected a " + std::string(EnumNames<ParamType>::names[static_cast<int>(param.type)]);
  }
  bool textual = param.type == ParamType::String || param.type == ParamType::Duration;
  // An empty list allows any value of the type. Otherwise the match is on exact text: with "60s"
  // allowed, "1m" is refused.
  if (!textual || param.values.empty()) return std::nullopt;
  const std::string text = value.get<std::string>();
  std::string allowed;
  for (const auto& v : param.values) {
    if (v == text) return std::nullopt;
    allowed += (allowed.empty() ? "" : ", ") + v;
  }
  return quoted(text) + " is not one of " + allowed;
}

}  // namespace wick
