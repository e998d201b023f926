// `zone`: network zones, address ranges that carry labels.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_zone_command(CommandDef& command);
Result<std::any> read_zone_command(const Matches& matches);
Result<int> run_zone_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
