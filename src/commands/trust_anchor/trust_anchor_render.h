// Result printer of `trust-anchor list`.
//
// It prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `trust-anchor list`.
Status render_trust_anchors(const CommandContext& ctx, const Json& reply);

}  // namespace wick
