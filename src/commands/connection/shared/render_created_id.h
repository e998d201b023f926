// An operation started under `--no-wait` (a connection run, a change set's
// validation): its "id" on a line, or the reply as received in JSON mode.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

Status render_created_id(const CommandContext& ctx, const Json& reply);

}  // namespace wick
