// `restore` and `rebase`: the commands that write into an existing working
// copy.
#pragma once

#include "core/error.h"

namespace wick {

struct CommandContext;
struct RestoreArgs;

// Writes each file's content at a revision over the working file, or
// removes it when the revision lacks it; the base stays as it is.
Result<int> run_restore(const CommandContext& ctx, const RestoreArgs& args);

// Moves the working copy to the latest revision, merging local changes
// three ways; 3 when a file was left with conflict markers.
Result<int> run_rebase(const CommandContext& ctx);

}  // namespace wick
