/*
 * Sends a write and reduces its outcome to one record: the JSON sent back at once, or the final
 * operation after waiting for it.
 */
#include "commands/platform/long_operation.h"

#include <utility>

#include "api/api_client.h"
#include "api/reply_use.h"
#include "commands/framework/command_context.h"
#include "commands/framework/wait_operation.h"
#include "core/json.h"

namespace wick {

Result<LongOperationReply> send_long_operation(const CommandContext& ctx, ApiRequest request) {
  // With --no-wait, follow is off, so a 202 whose JSON lacks a usable id is accepted.
  WICK_ASSIGN(OperationReply sent,
              ApiClient(ctx.client).call(std::move(request), OperationStart{.follow = !ctx.no_wait}));
  if (!sent.is_started() || ctx.no_wait) return LongOperationReply{sent.reply().sent_json(), false};
  WICK_ASSIGN(Json operation, wait_operation(ctx, sent.body()));
  return LongOperationReply{std::move(operation), true};
}

}  // namespace wick
