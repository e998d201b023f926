// Result printers of the pin commands.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `pin list`: ID REVISION TARGET AGENTS ACTIVE FROM UNTIL REASON.
Status render_pins(const CommandContext& ctx, const Json& reply);
// `pin create`: "pin {} to r{}: {} agent(s)".
Status render_pin_created(const CommandContext& ctx, const Json& reply);

}  // namespace wick
