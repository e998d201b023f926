// `status`: the changed files of the working copy against its base, each
// checked offline, and the change set it follows.
#pragma once

#include <any>

#include "core/error.h"
#include "core/json_fwd.h"
#include "workcopy/spec_tree.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// `status` takes nothing: it has no record.
void augment_status_command(CommandDef& command);
Result<std::any> read_status_command(const Matches& matches);
Result<int> run_status_command(const CommandContext& ctx, const std::any& args);

// `status` as JSON: one object per overlay entry, in path order:
// {change, path}.
Json status_rows(const Overlay& overlay, const SpecTree& base);

}  // namespace wick
