// The viewport of an exploration session as the server takes it: an object
// with `width` and `height`.
#pragma once

#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct Viewport;

// "WIDTHxHEIGHT" (or "X"), split at the first x; each side an unsigned
// 32-bit decimal, a leading "+" allowed. Anything else is the usage error
// "--viewport {text}: expected WIDTHxHEIGHT".
Result<Json> parse_viewport(std::string_view text);

// A journey's viewport in the same form.
Json viewport_to_json(const Viewport& viewport);

}  // namespace wick
