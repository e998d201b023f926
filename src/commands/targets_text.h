// The targets table of a target set; its attribute columns come from the
// targets themselves.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// KEY, ADDRESS, NAME, then one column per attribute name found in any
// target's attrs object, sorted by bytes and upper-cased in the header.
std::string format_targets(const Json& targets);

}  // namespace wick
