// The `mib` command family: its grammar, reader and run function.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_mib_args(CommandDef& command);
// A MibArgs record.
Result<std::any> mib_args_from_matches(const Matches& matches);
Result<int> run_mib(const CommandContext& ctx, const std::any& args);

}  // namespace wick
