// The message texts of spec record reading: how a found value is described,
// and the templates every refusal is written with.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"
#include "core/read_error_text.h"

namespace wick {

// "null", "boolean `true`", "integer `-3`", "floating point `2.0`",
// "string \"a\"", "sequence", "map".
std::string describe_value(const Json& value);

// A float as descriptions write it: shortest round-trip digits, without
// exponent for decimal exponents -5..15 (0.00001, 250.0), else with a signed
// one (1e+16, 1.5e-7).
std::string describe_float(double value);

// "struct {name} with {n} elements", singular for one.
std::string struct_length_text(std::string_view type_name, std::size_t fields);

Error invalid_type(const Json& found, std::string_view expected);
Error invalid_value(std::string_view found_description, std::string_view expected);
Error invalid_length(std::size_t length, std::string_view expected);
// The leftover message of an array longer than its record.
Error too_many_elements(std::size_t length);
Error missing_field(std::string_view key);
Error unknown_field(std::string_view key, std::span<const std::string_view> keys);
Error unknown_variant(std::string_view name, std::span<const std::string_view> names);

}  // namespace wick
