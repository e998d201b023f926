// `telegraf-parse` and `vector-vrl`: the plug-in commands, which run a
// catalog module locally in the sandbox.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_telegraf_parse_command(CommandDef& command);
Result<std::any> read_telegraf_parse_command(const Matches& matches);
Result<int> run_telegraf_parse_family(const CommandContext& ctx, const std::any& args);

void augment_vector_vrl_command(CommandDef& command);
Result<std::any> read_vector_vrl_command(const Matches& matches);
Result<int> run_vector_vrl_family(const CommandContext& ctx, const std::any& args);

}  // namespace wick
