// The importers' TOML: reading TOML inputs into JSON values, writing JSON
// values as TOML text, and the error of a TOML input that does not parse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"
#include "importers/import_types.h"

namespace wick {

// The member under which a date or time travels inside a JSON value, so that
// it goes back into TOML as a date-time.
inline constexpr std::string_view kTomlDatetimeMember = "$__toml_private_datetime";

// Whether the value is such a date or time: an object whose first member in
// key order is that member.
inline bool is_toml_datetime(const Json& value) {
  return value.is_object() && !value.empty() && value.begin().key() == kTomlDatetimeMember;
}

// Such a date or time as it was written.
std::string toml_datetime_text(const Json& value);

// "{file}: not valid TOML{ at line L, column C}: {description}", the line and
// column taken from the byte `offset` (clamped to the text) when there is one.
ImportParseError toml_error_text(std::string_view file, std::string_view text, std::optional<std::size_t> offset,
                                 std::string_view description);

// A TOML input as a JSON object; dates and times become datetime objects.
// A failure is a ImportParseError made by toml_error_text.
Result<Json> read_toml_input(std::string_view file, std::string_view text);

// The document (an object) as TOML text. Fails with the text of the failure:
// "u64 value was too large", a null, a bad datetime object, a non-object.
Result<std::string> json_to_toml_text(const Json& document);

// A key in a key path of a message: as it stands when it is a bare TOML key,
// else quoted.
std::string toml_path_key(const std::string& key);

// The key path of member `key` of the object at `path` (keys that are not
// bare TOML keys quoted), and of element `index` of the list at `path`.
std::string member_key_path(const std::string& path, const std::string& key);
std::string element_key_path(const std::string& path, std::size_t index);

// One value in TOML's inline form (42, "x", [1, 2], { a = 1 }).
Result<std::string> inline_toml_text(const Json& value);

}  // namespace wick
