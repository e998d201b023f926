// The listings of `hosts` and `agents` rendered from one reply, as the
// tests compare them: the commands print them page by page as they read them.
// Each prints the reply as received in JSON mode.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// `hosts`: NAME KIND OWNER LAST SEEN LABELS of the reply's items.
Status render_hosts(const CommandContext& ctx, const Json& reply);
// `agents`: the agent table of the reply's items.
Status render_agents(const CommandContext& ctx, const Json& reply);

}  // namespace wick
