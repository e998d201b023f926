// `user`: the tenant's members.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_user_command(CommandDef& command);
Result<std::any> read_user_command(const Matches& matches);
Result<int> run_user_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
