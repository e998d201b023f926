// `trust-anchor`: CA certificates the server trusts for a tenant.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_trust_anchor_command(CommandDef& command);
Result<std::any> read_trust_anchor_command(const Matches& matches);
Result<int> run_trust_anchor_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
