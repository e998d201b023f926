// `rebase`: the working copy moved to the latest revision, its changes
// merged three ways.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// `rebase` takes nothing: it has no record.
void augment_rebase_command(CommandDef& command);
Result<std::any> read_rebase_command(const Matches& matches);
Result<int> run_rebase_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
