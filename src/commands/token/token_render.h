// Result printer of `token list`.
//
// It prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "commands/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `token list`.
Status render_tokens(const CommandContext& ctx, const Json& reply);

}  // namespace wick
