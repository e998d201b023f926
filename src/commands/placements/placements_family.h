// The `placements` command: how the server's placements picked hosts.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_placements_args(CommandDef& command);
// No record: the command takes no arguments.
Result<std::any> placements_args_from_matches(const Matches& matches);
Result<int> run_placements(const CommandContext& ctx, const std::any& args);

}  // namespace wick
