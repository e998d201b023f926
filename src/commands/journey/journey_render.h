// Result printers and table-mode texts of the journey commands and of
// journey exploration.
//
// Each printer prints the reply as received in JSON mode and its own text
// otherwise; the texts are what the subcommands that also write files
// print in table mode.
#pragma once

#include <span>
#include <string>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

std::span<const Column> journey_columns();                                        // journey list columns
Status render_journey_run_results(const CommandContext& ctx, const Json& reply);  // journey run
std::span<const Column> journey_run_columns();                                    // journey runs columns
std::span<const Column> explore_session_columns();                                // journey explore list columns
std::span<const Column> explore_runner_columns();                                 // journey explore runners columns

// `journey show`: the journey, why it is unplaced, its runners' states.
Status render_journey(const CommandContext& ctx, const Json& reply);
// `journey explore pair`: the command to run on the lent computer.
Status render_pairing(const CommandContext& ctx, const Json& reply);

// `journey run-show`: the detail block, then the steps and the evidence
// table when there are any.
std::string render_journey_run_detail(const Json& run);

// `journey try`: the header line, one numbered line per step, the message
// and the output.
std::string render_try_result(const Json& reply);

// `journey explore start`, `do` and `snapshot`: session, result, page or
// window, output, and the target's text last, as the reply gave it.
std::string render_explore_reply(const Json& reply);

}  // namespace wick
