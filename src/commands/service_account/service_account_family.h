// `service-account`: accounts that API tokens can be issued to.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_service_account_command(CommandDef& command);
Result<std::any> read_service_account_command(const Matches& matches);
Result<int> run_service_account_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
