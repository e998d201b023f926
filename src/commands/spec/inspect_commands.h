// `status`, `diff` and `log`: the working copy and its history, read only.
#pragma once

#include "commands/spec/spec_args.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

Result<int> run_status(const CommandContext& ctx);
Result<int> run_diff(const CommandContext& ctx, const DiffArgs& args);
Result<int> run_log(const CommandContext& ctx, const LogArgs& args);

}  // namespace wick
