// Readers of the scalar kinds of spec record fields: text, flag, unsigned
// integers, numbers and any JSON value.
//
// Each tracked reader takes the value over, reads it at the position `at`,
// and on a refusal records `at` (unless the recorder holds a path already)
// before it returns the error. Messages follow the templates of
// read_messages.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"
#include "spec/read_path.h"

namespace wick {

// Text; refuses any other value, expecting "a string".
Result<std::string> read_string_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder);
// Flag; "a boolean".
Result<bool> read_bool_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder);
// Unsigned integers: a value that is no number is of the wrong kind, and so is
// every floating-point number, 1.0 included.
Result<std::uint16_t> track_u16_value(Json&& value, const ReadPosition& at, PathRecorder& recorder);
Result<std::uint32_t> read_u32_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder);
// A number; integers are converted to the nearest double; "f64".
Result<double> read_f64_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder);
// Any JSON value, copied kind by kind (integers stay integers); refuses
// nothing but nesting beyond kMaxReadDepth.
Result<Json> deserialize_json_value_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder);

// The range checks of a spec number (non-negative integer, negative integer
// or float): out-of-range integers give "invalid value: integer `{}`,
// expected u16", floats "invalid type: floating point `{}`, expected u16".
Result<std::uint16_t> deserialize_u16_value(const Json& number, const ReadPosition& at, PathRecorder& recorder);
Result<std::uint32_t> deserialize_u32_value(const Json& number, const ReadPosition& at, PathRecorder& recorder);

// A text gives the text, null gives nullopt, anything else is refused
// expecting "a string". Records no path.
Result<std::optional<std::string>> value_to_opt_string(Json value);

// The refusal of a position nested deeper than kMaxReadDepth, or nullopt.
std::optional<Error> depth_refusal(const ReadPosition& at);

}  // namespace wick
