// The `connector` command family's hooks for the family table.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_connector(CommandDef& command);
// A ConnectorCommand.
Result<std::any> connector_from_matches(const Matches& matches);
Result<int> run_connector(const CommandContext& ctx, const std::any& args);

}  // namespace wick
