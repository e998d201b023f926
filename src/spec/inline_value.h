// Single TOML values and keys as text: the value of a key line, inline
// tables and arrays, and the keys of key lines and headers. Pure; never fail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

// The inline TOML text of any JSON value (null is written as "").
std::string write_inline_value(const Json& value);

// `object` as an inline table: the keys of `order` it has, in that order,
// then its other keys in byte order.
std::string write_ordered_inline_table(const Json& object, const std::vector<std::string>& order);

// A key as written in a key line or header: bare when it is non-empty ASCII
// letters, digits, '-' and '_', else a basic string.
std::string key_text(std::string_view key);

// `text` as a TOML basic string.
std::string quote_basic_string(std::string_view text);

// `text` as a TOML string: a multi-line literal string when it holds line
// feeds and can be written so, else a basic string.
std::string write_string_value(std::string_view text);

// A finite float: plain decimal for zero and 1e-4 <= |x| < 1e16 (1.0,
// 0.0001), otherwise exponent form without "+" (1e16, 1.5e-7).
std::string format_float(double value);

// The segments of a key path under an instance's `merge` table: bare as in
// key_text, otherwise in the quoted form of messages (not a TOML string).
std::vector<std::string> toml_key_text(const std::vector<std::string>& path);

// The keys of `object` in output order: the keys of `order` it has, in that
// order, then the others in byte order.
std::vector<std::string> ordered_keys(const Json& object, const std::vector<std::string>& order);

}  // namespace wick
