// The error kinds of reading typed records from JSON: wrong type, invalid
// value, invalid length, missing field, duplicate field, unknown variant.
// Worded like "invalid type: integer `3`, expected a string".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// How a value shows in these errors: "null", "boolean `true`",
// "integer `3`", "floating point `12.0`", "string \"x\"", "sequence", "map".
std::string unexpected_text(const Json& value);

Error invalid_type_error(std::string_view unexpected, std::string_view expected);
Error invalid_value_error(std::string_view unexpected, std::string_view expected);
Error invalid_length_error(std::size_t length, std::string_view expected);
Error missing_field_error(std::string_view field);
Error duplicate_field_error(std::string_view field);
Error unknown_variant_error(std::string_view name, std::initializer_list<std::string_view> accepted);

}  // namespace wick
