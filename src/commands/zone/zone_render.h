// The table of the network zones.
// In JSON mode it prints the reply as received.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `zone list`: ID CIDR LABELS.
Status render_zones(const CommandContext& ctx, const Json& reply);

}  // namespace wick
