// Result printers and texts of the rollout commands.
//
// Each printer prints the reply as received in JSON mode and its own text
// otherwise.
#pragma once

#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `rollout list`: the headers ROLLOUT AGENT KIND STATE REVISIONS STAGE
// CREATED, and the row of one rollout.
std::vector<std::string> rollout_row_headers();
std::vector<std::string> rollout_row(const Json& rollout);
// `rollout show`, and `rollout wait` once the rollout has ended.
Status render_rollout(const CommandContext& ctx, const Json& reply);
// `rollout start`: "started RO-{} ({kind}) r{} → r{}".
Status render_rollout_started(const CommandContext& ctx, const Json& reply);
// The rollout commands that change a rollout's state: "RO-{}: {state}".
Status render_rollout_state(const CommandContext& ctx, const Json& reply);

// Table-mode text of a rollout: the detail block (rollout, state,
// revisions, change sets, policy, created), then, when the rollout has
// stages, an empty line and the table # STAGE STATE APPLIED BAKE GUARDRAILS.
std::string format_rollout(const Json& rollout);

// The progress line `rollout wait` prints while it polls a rollout:
// "RO-{number} {state}: stage {name} {stage state} {applied}/{total}" when
// `current_stage` indexes `stages`, else "RO-{number} {state}". The number
// is compact JSON ("null" when absent); a state that is no text is empty;
// counts that are no signed 64-bit integers read as 0.
std::string rollout_progress_line(const Json& rollout);

}  // namespace wick
