// `changeset`: change sets on the server, from submitting the working copy
// to review, merge and close.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_changeset_command(CommandDef& command);
Result<std::any> read_changeset_command(const Matches& matches);
Result<int> run_changeset_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
