/*
 * Describes a JSON value for an error message by its type: booleans, numbers and strings show
 * their content, arrays and objects only their kind.
 */
#include "core/json_read_error.h"

#include "core/json.h"
#include "core/json_text.h"

namespace wick {

std::string unexpected_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Read as unsigned, since a value above the int64_t range would print as negative.
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + json_float_text(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + json_string_literal(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    // Left for binary and discarded values.
    default:
      return "value";
  }
}

}  // namespace wick
