// The table of the tenant's members.
// In JSON mode it prints the reply as received.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `user list`: ID KIND NAME SUBJECT EMAIL TEAMS DISABLED.
Status render_members(const CommandContext& ctx, const Json& reply);

}  // namespace wick
