// Result printers of releases, rollouts and pins.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

// `releases`: AGENT KIND REVISION ROLLOUT SET.
Status render_releases(const CommandContext& ctx, const Json& reply);
// `rollout list`: ROLLOUT AGENT KIND STATE REVISIONS STAGE CREATED.
Status render_rollouts(const CommandContext& ctx, const Json& reply);
// `rollout show`, and `rollout wait` once the rollout has ended.
Status render_rollout(const CommandContext& ctx, const Json& reply);
// `rollout start`: "started RO-{} ({kind}) r{} → r{}".
Status render_rollout_started(const CommandContext& ctx, const Json& reply);
// The rollout commands that change a rollout's state: "RO-{}: {state}".
Status render_rollout_state(const CommandContext& ctx, const Json& reply);
// `pin list`: ID REVISION TARGET AGENTS ACTIVE FROM UNTIL REASON.
Status render_pins(const CommandContext& ctx, const Json& reply);
// `pin create`: "pin {} to r{}: {} agent(s)".
Status render_pin_created(const CommandContext& ctx, const Json& reply);

}  // namespace wick
