// Result printer of `releases`.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// AGENT KIND REVISION ROLLOUT SET; the reply as received in JSON mode.
Status render_releases(const CommandContext& ctx, const Json& reply);

}  // namespace wick
