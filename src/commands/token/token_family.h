// `token`: API tokens; a new token is shown once.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_token_command(CommandDef& command);
Result<std::any> read_token_command(const Matches& matches);
Result<int> run_token_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
