// `context list` and `context use`.
#pragma once

#include <vector>

#include "cli/cli_grammar.h"
#include "cli/config.h"
#include "cli/environment.h"
#include "cli/process_io.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// Lists the contexts (a table, or JSON rows without tokens), or makes one
// current.
Status run_context_command(const ContextCommand& command, ProcessIo& io, const Environment& env, bool json);

// "*" for the current context, its name and server; in name order.
std::vector<TableRow> context_table_rows(const Config& config);
// {current, name, server} per context, in name order.
std::vector<Json> context_json_rows(const Config& config);

}  // namespace wick
