// How records read from JSON (server replies, the working copy's base.json)
// describe a found value; the refusals themselves are the shared ones of
// core/read_error_text.h.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"
#include "core/read_error_text.h"

namespace wick {

// How a value shows in these errors: "null", "boolean `true`",
// "integer `3`", "floating point `12.0`", "string \"x\"", "sequence", "map".
std::string unexpected_text(const Json& value);

}  // namespace wick
