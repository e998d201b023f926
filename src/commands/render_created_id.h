// An operation started under `--no-wait` (a connection run, a change set's
// validation): its "id" on a line, or the reply as received in JSON mode.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

Status render_created_id(const CommandContext& ctx, const Json& reply);

}  // namespace wick
