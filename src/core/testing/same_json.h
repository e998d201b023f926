// Strict equality of JSON values for tests: the type of every number and
// the sign of every zero count, which Json's own == does not tell apart
// (1 == 1.0, 0.0 == -0.0, unsigned 1 == signed 1).
#pragma once

#include "core/json_fwd.h"

namespace wick {

bool same_json(const Json& a, const Json& b);

}  // namespace wick
