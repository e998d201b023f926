// Result printer of `token list`.
//
// It prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

// `token list`.
Status render_tokens(const CommandContext& ctx, const Json& reply);

}  // namespace wick
