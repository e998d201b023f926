// The previews `validate`, `render`, `explain` and `impact`: how the spec
// would behave with the working copy's overlay, evaluated by the server
// without a change set.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_validate_args(CommandDef& command);
Result<std::any> validate_args_from_matches(const Matches& matches);
Result<int> run_validate_command(const CommandContext& ctx, const std::any& args);

void augment_render_args(CommandDef& command);
Result<std::any> render_args_from_matches(const Matches& matches);
Result<int> run_render_command(const CommandContext& ctx, const std::any& args);

void augment_explain_args(CommandDef& command);
Result<std::any> explain_args_from_matches(const Matches& matches);
Result<int> run_explain_command(const CommandContext& ctx, const std::any& args);

void augment_impact_args(CommandDef& command);
Result<std::any> impact_args_from_matches(const Matches& matches);
Result<int> run_impact_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
