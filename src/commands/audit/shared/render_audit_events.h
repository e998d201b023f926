// The table of audit events that `audit events` and `platform audit` show
// alike. The reply is printed as received in JSON mode.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

Status render_audit_events(const CommandContext& ctx, const Json& reply);

}  // namespace wick
