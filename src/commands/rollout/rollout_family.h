// `rollout`, `pin` and `releases`: rollouts of a revision to the agents of
// one kind, pins that hold agents on a revision, and the release pointers.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_rollout_command(CommandDef& command);
Result<std::any> read_rollout_command(const Matches& matches);
Result<int> run_rollout_command(const CommandContext& ctx, const std::any& args);

void augment_pin_command(CommandDef& command);
Result<std::any> read_pin_command(const Matches& matches);
Result<int> run_pin_command(const CommandContext& ctx, const std::any& args);

void augment_releases_command(CommandDef& command);
Result<std::any> read_releases_command(const Matches& matches);
Result<int> run_releases_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
