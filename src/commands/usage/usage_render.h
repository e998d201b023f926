// Result printers of software usage collection.
//
// Each prints the value it is given as JSON in JSON mode and its own text
// otherwise.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `usage list`: `items` are the agents that collect usage (in place of the
// reply, also in JSON mode), then their count.
Status render_usage_hosts(const CommandContext& ctx, const Json& items);
// `usage show`: what one host collects and its last collection.
Status render_usage(const CommandContext& ctx, const Json& reply);

}  // namespace wick
