// A boolean option as the Beats read it: their configuration library turns
// a text into a boolean as Go's strconv.ParseBool does, and refuses to start
// on any other value.
#pragma once

#include <optional>
#include <string_view>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// A YAML boolean, or one of the texts 1 t T TRUE true True (true) and
// 0 f F FALSE false False (false). Absent or null: nothing, the option's
// default. Any other value is an ImportParseError naming `where` (the file
// and the key, as "{file}: {key}").
Result<std::optional<bool>> beat_bool(const std::optional<Json>& value, std::string_view where);

}  // namespace wick
