// Result printers of the journey commands and of journey exploration.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

Status render_journeys(const CommandContext& ctx, const Json& reply);             // journey list
Status render_journey_run_results(const CommandContext& ctx, const Json& reply);  // journey run
Status render_journey_runs(const CommandContext& ctx, const Json& reply);         // journey runs
Status render_explore_sessions(const CommandContext& ctx, const Json& reply);     // journey explore list
Status render_explore_runners(const CommandContext& ctx, const Json& reply);      // journey explore runners

// `journey show`: the journey, why it is unplaced, its runners' states.
Status render_journey(const CommandContext& ctx, const Json& reply);
// `journey explore pair`: the command to run on the lent computer.
Status render_pairing(const CommandContext& ctx, const Json& reply);

}  // namespace wick
