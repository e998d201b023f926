// The `hosts` and `host` command families: grammar, readers and run
// functions.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_hosts_args(CommandDef& command);
// A HostsArgs record.
Result<std::any> hosts_args_from_matches(const Matches& matches);
Result<int> run_hosts(const CommandContext& ctx, const std::any& args);

void augment_host_commands(CommandDef& command);
// A HostCommand record.
Result<std::any> host_command_from_matches(const Matches& matches);
Result<int> run_host(const CommandContext& ctx, const std::any& command);

}  // namespace wick
