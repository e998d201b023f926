// `spec pull` and `spec rules`.
#pragma once

#include "core/error.h"

namespace wick {

struct CommandContext;
struct SpecPull;

// Checks a revision out into a directory that is new, holds no spec files,
// or is a clean working copy's root; nothing is written before the
// download succeeded.
Result<int> run_spec_pull(const CommandContext& ctx, const SpecPull& args);

// The server's generated rules, printed as received in both output modes.
Result<int> run_spec_rules(const CommandContext& ctx);

}  // namespace wick
