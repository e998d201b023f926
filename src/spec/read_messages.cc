/*
 * Builds the messages for JSON values that do not fit what a reader expects. describe_value puts
 * the value found into words, with describe_float for floats, and invalid_type joins that with the
 * expected text. The other functions hand their arguments to the matching error maker, and
 * struct_length_text supplies the expected part for arrays that are too short.
 */
#include "spec/read_messages.h"

#include <cmath>

#include "core/float_digits.h"
#include "core/json.h"
#include "core/unicode.h"

namespace wick {

// NaN and the infinities are answered first, as they have no digits to print. The sign is taken
// apart from the digits, and signbit also sees it on a negative zero, which gives "-0.0".
std::string describe_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0.0";

  const FloatDigits f = shortest_float_digits(std::fabs(value));
  // Exponents from -5 to 15 are written positionally, all others in exponent form.
  const std::string text = f.exponent < -5 || f.exponent > 15 ? exponent_float_text(f, true) : positional_float_text(f);
  return sign + text;
}

std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Unsigned and signed integers are fetched in their own types: 18446744073709551615 does not
    // fit a signed 64-bit integer.
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + describe_float(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + quoted(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  // Reached only for binary and discarded values.
  return "unit";
}

// One field gives "struct X with 1 element", any other number the plural, 0 included.
std::string struct_length_text(std::string_view type_name, std::size_t fields) {
  std::string text = "struct ";
  text += type_name;
  text += fields == 1 ? " with 1 element" : " with " + std::to_string(fields) + " elements";
  return text;
}

Error invalid_type(const Json& found, std::string_view expected) {
  return invalid_type_error(describe_value(found), expected);
}

Error invalid_value(std::string_view found_description, std::string_view expected) {
  return invalid_value_error(found_description, expected);
}

Error invalid_length(std::size_t length, std::string_view expected) { return invalid_length_error(length, expected); }

// Takes the full element count, leftovers included: five elements for four fields give "invalid
// length 5".
Error too_many_elements(std::size_t length) { return invalid_length_error(length, "fewer elements in array"); }

Error missing_field(std::string_view key) { return missing_field_error(key); }

Error unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  return unknown_field_error(key, keys);
}

Error unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return unknown_variant_error(name, names);
}

}  // namespace wick
