#include "commands/platform/long_operation.h"

#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/reply_id.h"
#include "api/unreadable_reply.h"
#include "commands/framework/command_context.h"
#include "commands/framework/wait_operation.h"
#include "core/json.h"

namespace wick {
namespace {

Error cannot_follow(const Error& unreadable) {
  return Error(unreadable.to_string() + ": the operation it started cannot be followed");
}

}  // namespace

Result<LongOperationReply> send_long_operation(const CommandContext& ctx, ApiRequest request) {
  const HttpMethod method = request.method;
  const std::string path = request.path;
  WICK_ASSIGN(ApiResponse response, ApiClient(ctx.client).send_checked(std::move(request)));
  std::optional<Json> parsed = parse_json(response.body);
  const bool to_follow = response.status == 202 && !ctx.no_wait;
  // An accepted operation whose reply cannot be read cannot be followed:
  // whether it will succeed is not known, which is no success.
  if (to_follow && !parsed && !response.body.empty()) return cannot_follow(reply_not_json(method, path));
  if (to_follow && parsed && !parsed->is_object()) return cannot_follow(reply_not_an_object(method, path));
  Json reply = std::move(parsed).value_or(Json());
  if (!to_follow) return LongOperationReply{std::move(reply), false};
  if (id_text(reply) == nullptr) return cannot_follow(reply_without_id(method, path));
  WICK_ASSIGN(Json operation, wait_operation(ctx, reply));
  return LongOperationReply{std::move(operation), true};
}

}  // namespace wick
