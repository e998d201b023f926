// Waiting for a long-running server operation, or any object the server
// works on, with its progress on standard error.
#pragma once

#include <functional>
#include <string>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// What polling an object needs: how to read it again, when it is final and
// the progress line of a state.
struct PollSteps {
  std::function<Result<Json>()> fetch;
  std::function<bool(const Json&)> is_final;
  std::function<std::string(const Json&)> progress_line;
  // Whether the final state's line is printed too.
  bool final_line = false;
};

// Polls until the object is final, starting from `current` (checked before
// any fetch) and fetching it again every `poll_interval`, with no overall
// limit. The progress line of each state is written to standard error when
// it differs from the last one written. Gives the final state, or the error
// of a failed fetch.
Result<Json> poll_until_final(const CommandContext& ctx, Json current, const PollSteps& steps);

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
// Fails with "no operation id in {compact JSON}" when `id` is no text or
// the empty one (api/reply_id.h), and with the error of a failed poll; a
// poll whose reply is no JSON object, or has no `state` or one that is no
// text, ends the wait ("the reply to GET {path} is not a JSON object",
// "... has no state", "... has a state that is not a text") instead of
// polling on without a state. The 202 reply may come without a state: its
// progress line has an empty one.
Result<Json> wait_operation(const CommandContext& ctx, const Json& operation);

// The progress line of one state of an operation.
std::string operation_progress_line(const Json& operation);

}  // namespace wick
