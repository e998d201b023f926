// Result printers of the `connector` commands.
//
// Each prints the reply as received in JSON mode and its own text otherwise;
// members a table derives are computed on a copy and never printed as JSON.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `connector list`.
Status render_connectors(const CommandContext& ctx, const Json& reply);
// `connector show`: the connector, its workloads, conditions and instances.
Status render_connector(const CommandContext& ctx, const Json& reply);
// `connector workloads`: NAME STATE REASON VERSION APPLIED READY REMOVED.
Status render_workloads(const CommandContext& ctx, const Json& reply);

}  // namespace wick
