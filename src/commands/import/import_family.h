// The `import` command family: its grammar, reader and run function.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_import_command(CommandDef& command);
// An ImportCommand record.
Result<std::any> import_command_from_matches(const Matches& matches);
Result<int> run_import(const CommandContext& ctx, const std::any& args);

}  // namespace wick
