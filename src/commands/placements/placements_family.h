// The `placements` command: how the server's placements picked hosts.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// `placements` takes no arguments.
struct PlacementsArgs {};

void augment_placements_command(CommandDef& command);
// A PlacementsArgs record.
Result<std::any> read_placements_command(const Matches& matches);
Result<int> run_placements_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
