#include "commands/platform/long_operation.h"

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "commands/framework/wait_operation.h"
#include "core/json.h"

namespace wick {

Result<LongOperationReply> send_long_operation(const CommandContext& ctx, ApiRequest request) {
  WICK_ASSIGN(ApiResponse response, ApiClient(ctx.client).send_checked(std::move(request)));
  Json reply = parse_json(response.body).value_or(Json());
  if (response.status == 202 && !ctx.no_wait && member_or_null(reply, "id").is_string()) {
    WICK_ASSIGN(Json operation, wait_operation(ctx, reply));
    return LongOperationReply{std::move(operation), true};
  }
  return LongOperationReply{std::move(reply), false};
}

}  // namespace wick
