// The columns of the platform's tenants, and one tenant member by member,
// which prints the reply as received in JSON mode.
#pragma once

#include <span>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `platform tenant list`: SLUG NAME STATE ID CREATED.
std::span<const Column> tenant_columns();
// `platform tenant show`: every member of the reply, in key order.
Status render_object_fields(const CommandContext& ctx, const Json& reply);

}  // namespace wick
