// `platform`: tenants, catalog bundles and audit events of the whole installation.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_platform_command(CommandDef& command);
Result<std::any> read_platform_command(const Matches& matches);
Result<int> run_platform_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
