// `impact`: the agents the working copy's overlay would change, and the
// approvals it would need.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct ImpactArgs {
  std::vector<std::string> by;
};

void augment_impact_command(CommandDef& command);
// A ImpactArgs record.
Result<std::any> read_impact_command(const Matches& matches);
Result<int> run_impact_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
