// How reply bodies become JSON values.
#pragma once

#include <string_view>

#include "core/json_fwd.h"

namespace wick {

// The body as one JSON document, or else a JSON string of its text (invalid
// UTF-8 as U+FFFD). An empty body does not parse and gives "".
Json json_or_text(std::string_view body);

// As json_or_text, but an empty body gives null: the reading of 2xx bodies.
Json json_of_body(std::string_view body);

}  // namespace wick
