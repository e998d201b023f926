/*
 * Turns single JSON values into C++ scalars, or copies whole JSON trees, and words the refusal
 * when a value does not fit. The integer readers share one range check and differ in its limit and
 * in the type name put in the message. The tracked readers pass failures through refused, which
 * notes the position in the recorder; a nested failure passes through it again at each outer
 * level.
 */
#include "spec/value_readers.h"

#include <limits>
#include <utility>

#include "core/json.h"
#include "spec/read_messages.h"

namespace wick {
namespace {

// A spec number's range check for an unsigned integer of `max`.
Result<std::uint64_t> unsigned_in_range(const Json& number, std::uint64_t max, std::string_view expected) {
  // The unsigned form is tested first because is_number_integer is true for it as well. Read as a
  // signed number, 18446744073709551615 would turn into -1 and the message would show the wrong
  // number.
  if (number.is_number_unsigned()) {
    std::uint64_t n = number.get<std::uint64_t>();
    if (n <= max) return n;
    return invalid_value("integer `" + std::to_string(n) + "`", expected);
  }
  // Reached by negative numbers and by non-negative ones stored in signed form. The sign is
  // checked before the cast, which would turn -1 into the largest 64-bit value.
  if (number.is_number_integer()) {
    std::int64_t n = number.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
    return invalid_value("integer `" + std::to_string(n) + "`", expected);
  }
  // Floats end here whatever their value, so 8080.0 is refused as a wrong type and not as out of
  // range.
  return invalid_type(number, expected);
}

Result<std::uint64_t> read_unsigned_tracked(const Json& value, std::uint64_t max, std::string_view expected,
                                            const ReadPosition& at, PathRecorder& recorder) {
  auto n = unsigned_in_range(value, max, expected);
  if (!n) return refused(std::move(n).error(), at, recorder);
  return n;
}

}  // namespace

// The limit itself is still allowed; the first refused depth is kMaxReadDepth + 1.
std::optional<Error> depth_refusal(const ReadPosition& at) {
  if (at.depth() <= kMaxReadDepth) return std::nullopt;
  return Error("recursion limit exceeded");
}

// get_ref refers to the string inside value, so the move takes its buffer and leaves the caller's
// JSON string with unspecified content.
Result<std::string> read_string_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (!value.is_string()) return refused(invalid_type(value, "a string"), at, recorder);
  return std::move(value.get_ref<std::string&>());
}

Result<bool> read_bool_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (!value.is_boolean()) return refused(invalid_type(value, "a boolean"), at, recorder);
  return value.get<bool>();
}

// The cast loses nothing, since n is at most 65535 once the range check has passed.
Result<std::uint16_t> deserialize_u16_value(const Json& number, const ReadPosition& at, PathRecorder& recorder) {
  WICK_ASSIGN(auto n, read_unsigned_tracked(number, std::numeric_limits<std::uint16_t>::max(), "u16", at, recorder));
  return static_cast<std::uint16_t>(n);
}

Result<std::uint32_t> deserialize_u32_value(const Json& number, const ReadPosition& at, PathRecorder& recorder) {
  WICK_ASSIGN(auto n, read_unsigned_tracked(number, std::numeric_limits<std::uint32_t>::max(), "u32", at, recorder));
  return static_cast<std::uint32_t>(n);
}

Result<std::uint16_t> track_u16_value(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (!value.is_number()) return refused(invalid_type(value, "u16"), at, recorder);
  return deserialize_u16_value(value, at, recorder);
}

Result<std::uint32_t> read_u32_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (!value.is_number()) return refused(invalid_type(value, "u32"), at, recorder);
  return deserialize_u32_value(value, at, recorder);
}

// The unsigned test must precede the integer test, as in unsigned_in_range. Integers beyond 2^53
// may be rounded: 9007199254740993 becomes 9007199254740992.
Result<double> read_f64_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return refused(invalid_type(value, "f64"), at, recorder);
}

// The depth is checked before any descent, so the recursion is bounded by kMaxReadDepth however
// deep the input goes. Children are moved out one by one, which leaves the source hollow even when
// a later child is refused.
Result<Json> deserialize_json_value_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (auto error = depth_refusal(at)) return refused(std::move(*error), at, recorder);
  if (value.is_array()) {
    Json copy = Json::array();
    auto& elements = value.get_ref<Json::array_t&>();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      ReadPosition element = at.element(i);
      auto item = deserialize_json_value_tracked(std::move(elements[i]), element, recorder);
      // Passing the error on at the outer position does not replace the path: the recorder keeps
      // the one noted first, at the innermost failure.
      if (!item) return refused(std::move(item).error(), at, recorder);
      copy.push_back(std::move(item).value());
    }
    return copy;
  }
  if (value.is_object()) {
    Json copy = Json::object();
    for (auto& [key, member_value] : value.get_ref<Json::object_t&>()) {
      ReadPosition member = at.member(key);
      auto item = deserialize_json_value_tracked(std::move(member_value), member, recorder);
      if (!item) return refused(std::move(item).error(), at, recorder);
      copy.get_ref<Json::object_t&>().emplace(key, std::move(item).value());
    }
    return copy;
  }
  // Scalars and null move across untouched, so -2 stays a signed integer and 2.0 a float.
  return std::move(value);
}

// Null is a success holding an empty optional, so callers check the result first and the optional
// second.
Result<std::optional<std::string>> value_to_opt_string(Json value) {
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return invalid_type(value, "a string");
  return std::optional<std::string>(std::move(value.get_ref<std::string&>()));
}

}  // namespace wick
