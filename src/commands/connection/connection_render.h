// Result printers of the connection commands.
//
// Each prints the reply as received in JSON mode and its own text otherwise;
// members a table derives are computed on a copy and never printed as JSON.
#pragma once

#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `connection list`, whose rows are made as the listing streams in: the
// headers NAME KIND KEYS ENABLED LAST RUN HELD, and the row of one
// connection, with its last run's state and whether it holds a run.
std::vector<std::string> connection_list_headers();
TableRow connection_list_row(const Json& connection);
// `connection show`: the connection, then its held run and, when it is
// another run, its last run.
Status render_connection(const CommandContext& ctx, const Json& reply);
// `connection runs`: the headers ID TRIGGER STATE HOSTS AGENTS EXCEEDED
// CREATED, and the row of one run, with the hosts and agents its effect
// changed.
std::vector<std::string> connection_run_headers();
TableRow connection_run_row(const Json& run);
// `connection cloud-setup` and `cloud-discover`: pretty JSON in both modes.
Status render_document(const CommandContext& ctx, const Json& reply);

}  // namespace wick
