// The caller's tenant: name and state, then usage against limits.
// In JSON mode each prints the reply as received.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `tenant show`: name and state, then "{used} / {limit}" per usage key.
Status render_tenant(const CommandContext& ctx, const Json& reply);

}  // namespace wick
