// The `releases` command: the release pointer of each agent kind, the
// revision its agents follow when no pin holds them.
#pragma once

#include <any>
#include <span>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_releases_command(CommandDef& command);
// Nothing: the command takes no arguments.
Result<std::any> read_releases_command(const Matches& matches);
Result<int> run_releases_command(const CommandContext& ctx, const std::any& args);

// AGENT KIND REVISION ROLLOUT SET, the columns of the table of releases.
std::span<const Column> release_columns();

}  // namespace wick
