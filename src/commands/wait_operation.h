// Waiting for a long-running server operation, with its progress on
// standard error.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

// Polls GET /api/v1/operations/{id} every `poll_interval` until the
// operation's `state` is "succeeded" or "failed", and gives that final
// operation (a failed one too: the caller decides what it means). There is
// no overall limit. `operation` is the 202 reply: it is checked first, so an
// operation that is already final costs no poll and prints nothing.
//
// Progress lines on standard error, written only when they change:
// "{kind} {state}" or, with a numeric `progress`, "{kind} {state}: {p}%";
// kind defaults to "operation" and state to "".
//
// Fails with "no operation id in {compact JSON}" when `id` is not a text,
// and with the error of a failed poll.
Result<Json> wait_operation(const CommandContext& ctx, const Json& operation);

// The progress line of one state of an operation.
std::string operation_progress_line(const Json& operation);

}  // namespace wick
