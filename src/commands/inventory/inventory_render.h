// Result printer of `inventory records`.
//
// It prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `inventory records`.
Status render_inventory_records(const CommandContext& ctx, const Json& reply);

}  // namespace wick
