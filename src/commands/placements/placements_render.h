// Result printer of `placements`.
//
// It prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// One row per group of every placement.
Status render_placements(const CommandContext& ctx, const Json& reply);

}  // namespace wick
