// The table of the assistant's model providers.
// In JSON mode it prints the reply as received.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

Status render_providers(const CommandContext& ctx, const Json& reply);

}  // namespace wick
