// Whether a working copy still follows the change set it recorded.
#pragma once

#include "core/json_fwd.h"

namespace wick {

// True when a change set is merged or closed: a working copy based on it
// no longer follows it.
bool is_finished_change_set(const Json& change_set);

}  // namespace wick
