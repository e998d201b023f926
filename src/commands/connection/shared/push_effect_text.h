// The effect summary the server returns after an inventory push, a
// target-set push or a connection run.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// The target-set form when the member targets is an object, else the
// inventory form: a detail block, then the change lines and, for a count
// that is an integer above 0, the dropped-records or problems section.
std::string format_push_effect(const Json& effect);

}  // namespace wick
