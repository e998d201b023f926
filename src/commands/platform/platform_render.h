// The platform's tenants, and one tenant member by member.
// In JSON mode each prints the reply as received.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `platform tenant list`: SLUG NAME STATE ID CREATED.
Status render_tenants(const CommandContext& ctx, const Json& reply);
// `platform tenant show`: every member of the reply, in key order.
Status render_object_fields(const CommandContext& ctx, const Json& reply);

}  // namespace wick
