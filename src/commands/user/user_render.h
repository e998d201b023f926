// The table of the tenant's members.
// In JSON mode it prints the reply as received.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

// `user list`: ID KIND NAME SUBJECT EMAIL TEAMS DISABLED.
Status render_members(const CommandContext& ctx, const Json& reply);

}  // namespace wick
