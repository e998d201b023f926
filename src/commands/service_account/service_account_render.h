// The table of the service accounts.
// In JSON mode it prints the reply as received.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `service-account list`: ID NAME OWNER CREATED.
Status render_service_accounts(const CommandContext& ctx, const Json& reply);

}  // namespace wick
