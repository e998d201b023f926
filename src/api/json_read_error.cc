#include "api/json_read_error.h"

#include "core/json_text.h"

namespace wick {

std::string unexpected_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + json_float_text(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + json_string_literal(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Error invalid_type_error(std::string_view unexpected, std::string_view expected) {
  return Error("invalid type: " + std::string(unexpected) + ", expected " + std::string(expected));
}

Error invalid_value_error(std::string_view unexpected, std::string_view expected) {
  return Error("invalid value: " + std::string(unexpected) + ", expected " + std::string(expected));
}

Error invalid_length_error(std::size_t length, std::string_view expected) {
  return Error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Error missing_field_error(std::string_view field) {
  return Error("missing field `" + std::string(field) + "`");
}

Error duplicate_field_error(std::string_view field) {
  return Error("duplicate field `" + std::string(field) + "`");
}

Error unknown_variant_error(std::string_view name, std::initializer_list<std::string_view> accepted) {
  std::string text = "unknown variant `" + std::string(name) + "`, expected ";
  if (accepted.size() == 1) {
    text += "`" + std::string(*accepted.begin()) + "`";
    return Error(text);
  }
  text += "one of ";
  bool first = true;
  for (auto a : accepted) {
    if (!first) text += ", ";
    first = false;
    text += "`" + std::string(a) + "`";
  }
  return Error(text);
}

}  // namespace wick
