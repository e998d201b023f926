// JSON values with the members of every object in key order.
#pragma once

#include "core/json_fwd.h"

namespace wick {

// A copy of `value` whose objects, at every depth, list their members in
// ascending byte order of their keys; array order and numbers unchanged.
Json canonical_json(const Json& value);

}  // namespace wick
