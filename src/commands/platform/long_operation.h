// Requests the server may answer with a long-running operation (HTTP 202).
#pragma once

#include "api/http_message.h"
#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json.h"

namespace wick {

struct LongOperationReply {
  // The final operation when it was waited for; otherwise the JSON the
  // server sent (null for no body or a text that is not JSON), so that
  // with `--no-wait` JSON mode prints the operation itself.
  Json reply;
  bool awaited = false;
};

// Sends `request` (non-2xx is an ApiError) and reads its reply as an
// operation (OperationStart in api/reply_use.h): a 202 that does not name
// the operation it waits for, or one with no body at all with `--no-wait`,
// fails in both output modes.
// A 202 is waited for with wait_operation unless `--no-wait` was given; any
// other 2xx is a write made at once.
Result<LongOperationReply> send_long_operation(const CommandContext& ctx, ApiRequest request);

}  // namespace wick
