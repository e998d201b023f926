// `spec pull` and `spec rules`.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;
struct SpecPull;

// Checks a revision out into a directory that is new, holds no spec files,
// or is a clean working copy's root; nothing is written before the
// download succeeded.
Result<int> run_spec_pull(const CommandContext& ctx, const SpecPull& args);

// True when a change set is merged or closed: a working copy based on it
// no longer follows it.
bool is_finished_change_set(const Json& change_set);

// The server's generated rules, printed as received in both output modes.
Result<int> run_spec_rules(const CommandContext& ctx);

}  // namespace wick
