// `connection`: connections to outside systems, their runs, and their link
// to a Grafana Cloud stack.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_connection_command(CommandDef& command);
Result<std::any> read_connection_command(const Matches& matches);
// The one body every connection subcommand runs in.
Result<int> run_connection_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
