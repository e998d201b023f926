// The refusals of reading typed records from JSON, worded the same way
// wherever the program reads one (server diagnostics, change-set references,
// spec records): "invalid type: integer `3`, expected a string". How a found
// value is described differs between readers and is passed in as text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);

Error invalid_type_error(std::string_view found, std::string_view expected);
Error invalid_value_error(std::string_view found, std::string_view expected);
Error invalid_length_error(std::size_t length, std::string_view expected);
Error missing_field_error(std::string_view field);
Error duplicate_field_error(std::string_view field);
Error unknown_field_error(std::string_view field, std::span<const std::string_view> expected);
Error unknown_variant_error(std::string_view name, std::span<const std::string_view> expected);

}  // namespace wick
