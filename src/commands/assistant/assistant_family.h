// `assistant`: the model providers of the server's assistant.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_assistant_command(CommandDef& command);
Result<std::any> read_assistant_command(const Matches& matches);
Result<int> run_assistant_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
