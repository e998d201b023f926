// Result printers of the `connector` commands.
//
// Each prints the reply as received in JSON mode and its own text otherwise;
// members a table derives are computed on a copy and never printed as JSON.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `connector list`: the columns of its table.
std::span<const Column> connector_columns();
// `connector show`: the connector, its workloads, conditions and instances.
Status render_connector(const CommandContext& ctx, const Json& reply);
// `connector workloads`: the headers NAME STATE REASON VERSION APPLIED READY
// REMOVED, and the row of one workload, with its ready replicas, version and
// reason derived.
std::vector<std::string> workload_headers();
TableRow workload_row(const Json& workload);

}  // namespace wick
