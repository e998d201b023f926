// `audit`: the tenant's audit chain and the sinks that export it.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_audit_command(CommandDef& command);
Result<std::any> read_audit_command(const Matches& matches);
Result<int> run_audit_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
