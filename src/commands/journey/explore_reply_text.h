// The table-mode text of an exploration reply (`journey explore start`,
// `do` and `snapshot`): session, result, page or window, output, and the
// target's text last, as the reply gave it.
#pragma once

#include <string>

#include "core/json.h"

namespace wick {

std::string render_explore_reply(const Json& reply);

}  // namespace wick
