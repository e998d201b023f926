// Result printers of the pin commands.
//
// Each printer prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `pin list`: the headers ID REVISION TARGET AGENTS ACTIVE FROM UNTIL
// REASON, and the row of one pin.
std::vector<std::string> pin_headers();
TableRow pin_row(const Json& pin);
// `pin create`: "pin {} to r{}: {} agent(s)".
Status render_pin_created(const CommandContext& ctx, const Json& reply);

}  // namespace wick
