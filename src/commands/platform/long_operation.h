// Requests the server may answer with a long-running operation (HTTP 202).
#pragma once

#include "api/http_message.h"
#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json.h"

namespace wick {

struct LongOperationReply {
  // The final operation when it was waited for; otherwise the reply as
  // received, so that with `--no-wait` JSON mode prints the operation itself.
  Json reply;
  bool awaited = false;
};

// Sends `request` (non-2xx is an ApiError) and reads the body as JSON, an
// empty or non-JSON body as null. A 202 is waited for with wait_operation
// by its `id` unless `--no-wait` was given; one that would be waited for
// but whose body is not JSON, JSON but no object, or an object without an
// id (api/reply_id.h) fails, "the reply to {METHOD} {path} is not JSON: the
// operation it started cannot be followed" ("is not a JSON object: ...",
// "has no id: ..."): whether it will succeed is not known, which is no
// success.
Result<LongOperationReply> send_long_operation(const CommandContext& ctx, ApiRequest request);

}  // namespace wick
