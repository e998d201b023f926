// JSON values. nlohmann::json with its default std::map keeps object members
// in byte order of their keys, which is the order every JSON text of the
// program lists them in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_fwd.h"

namespace wick {

// The member `key` of `value`, or null when `value` is not an object or has
// no such member. Never throws.
const Json& member_or_null(const Json& value, std::string_view key);

// The text of a string value; `fallback` for any other value.
std::string string_or(const Json& value, std::string fallback = "");

// True when `value` is a string equal to `text`.
bool is_text(const Json& value, std::string_view text);

// A string value, or null when there is no text.
Json string_or_null(const std::optional<std::string>& text);

// True when `value` is an array with at least one element.
bool non_empty_array(const Json& value);

// An array of string values.
Json string_array(const std::vector<std::string>& items);

// The elements that are strings, in order; others are skipped, not
// converted. A value that is not an array gives none.
std::vector<std::string> string_items(const Json& array);

// RFC 6901 pointer read ("/a/0/b") with serde_json's index rule: an array
// index is decimal digits without a leading zero (except "0" itself) and
// without a sign. Returns nullptr when nothing is there. Never throws.
const Json* json_pointer(const Json& value, std::string_view pointer);

// The value as a signed 64-bit integer; nullopt when it is no integer
// number or lies outside that range.
std::optional<std::int64_t> int64_value(const Json& value);

// int64_value, 0 when there is none.
std::int64_t int64_or_zero(const Json& value);

// The nesting bound of server reply bodies: 127 nested containers are
// accepted, the 128th is refused.
inline constexpr int kMaxJsonDepth = 127;

// A copy of `value` whose objects, at every depth, list their members in
// ascending byte order of their keys; array order and numbers unchanged.
// Json keeps object members in a std::map, already in key order at every
// depth, so the copy is the canonical form.
inline Json canonical_json(const Json& value) { return value; }

// Parses a JSON text within the nesting bound; nullopt when it is not a
// single JSON value (trailing white space allowed) or nests too deeply.
// Never throws and never recurses past the bound.
std::optional<Json> parse_json(std::string_view text);

}  // namespace wick
