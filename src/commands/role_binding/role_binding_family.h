// `role-binding`: roles granted to members and teams within a scope.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_role_binding_command(CommandDef& command);
Result<std::any> read_role_binding_command(const Matches& matches);
Result<int> run_role_binding_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
