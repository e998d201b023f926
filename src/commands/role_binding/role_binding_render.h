// The table of the role bindings.
// In JSON mode it prints the reply as received.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `role-binding list`: ID SUBJECT SUBJECT ID ROLE SCOPE EXPIRES EXPIRED
// REVIEW DUE REVIEWED.
Status render_role_bindings(const CommandContext& ctx, const Json& reply);

}  // namespace wick
