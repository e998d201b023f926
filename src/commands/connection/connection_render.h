// Result printers of the connection commands.
//
// Each prints the reply as received in JSON mode and its own text otherwise;
// members a table derives are computed on a copy and never printed as JSON.
#pragma once

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `connection list`: NAME KIND KEYS ENABLED LAST RUN HELD.
Status render_connections(const CommandContext& ctx, const Json& reply);
// `connection show`: the connection, then its held run and, when it is
// another run, its last run.
Status render_connection(const CommandContext& ctx, const Json& reply);
// `connection runs`: ID TRIGGER STATE HOSTS AGENTS EXCEEDED CREATED.
Status render_connection_runs(const CommandContext& ctx, const Json& reply);
// `connection cloud-setup` and `cloud-discover`: pretty JSON in both modes.
Status render_document(const CommandContext& ctx, const Json& reply);

}  // namespace wick
