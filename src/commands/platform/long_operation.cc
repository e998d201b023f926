#include "commands/platform/long_operation.h"

#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/reply_id.h"
#include "commands/framework/command_context.h"
#include "commands/framework/wait_operation.h"
#include "core/json.h"

namespace wick {

Result<LongOperationReply> send_long_operation(const CommandContext& ctx, ApiRequest request) {
  const std::string line = std::string(method_text(request.method)) + " " + request.path;
  WICK_ASSIGN(ApiResponse response, ApiClient(ctx.client).send_checked(std::move(request)));
  std::optional<Json> parsed = parse_json(response.body);
  const bool to_follow = response.status == 202 && !ctx.no_wait;
  // An accepted operation whose reply cannot be read cannot be followed:
  // whether it will succeed is not known, which is no success.
  if (to_follow && !parsed && !response.body.empty()) {
    return Error("the reply to " + line + " is not JSON: the operation it started cannot be followed");
  }
  if (to_follow && parsed && !parsed->is_object()) {
    return Error("the reply to " + line + " is not a JSON object: the operation it started cannot be followed");
  }
  Json reply = std::move(parsed).value_or(Json());
  if (!to_follow) return LongOperationReply{std::move(reply), false};
  if (id_text(reply) == nullptr) {
    return Error("the reply to " + line + " has no id: the operation it started cannot be followed");
  }
  WICK_ASSIGN(Json operation, wait_operation(ctx, reply));
  return LongOperationReply{std::move(operation), true};
}

}  // namespace wick
