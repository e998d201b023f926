#include "api/reply_use.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/listing_page.h"
#include "api/reply_id.h"
#include "api/unreadable_reply.h"
#include "core/json_refusal.h"
#include "core/json_text.h"

namespace wick {
namespace {

Error cannot_follow(const Error& unreadable) {
  return Error(unreadable.to_string() + ": the operation it started cannot be followed");
}

}  // namespace

Result<Json> object_of_body(std::string_view body, HttpMethod method, std::string_view target) {
  auto reply = json_of_body(body);
  if (!reply) return std::move(reply).error().context(reply_to(method, target));
  if (!reply->is_object()) return reply_not_an_object(method, target);
  return reply;
}

Result<Json> ValueRead::read(const ApiResponse& response, const RepliedRequest& request) const {
  auto value = json_of_body(response.body);
  if (!value) return std::move(value).error().context(reply_to(request.method, request.target));
  return value;
}

Result<Json> ObjectRead::read(const ApiResponse& response, const RepliedRequest& request) const {
  return object_of_body(response.body, request.method, request.target);
}

Result<Json> ListingRead::read(const ApiResponse& response, const RepliedRequest& request) const {
  WICK_ASSIGN(Json reply, ObjectRead{}.read(response, request));
  WICK_TRY(check_listing_items(reply, request.method, request.target));
  return reply;
}

Result<Json> DocumentRead::read(const ApiResponse& response, const RepliedRequest& request) const {
  if (response.body.empty() && request.method != HttpMethod::Get) return Json(nullptr);
  if (auto value = parse_json(response.body)) return std::move(*value);
  if (auto too_deep = json_depth_refusal(response.body)) {
    return Error(std::move(*too_deep)).context(reply_to(request.method, request.target));
  }
  return reply_not_json(request.method, request.target);
}

const Json& WriteReply::members() const {
  static const Json kNone = Json::object();
  return body_.is_object() ? body_ : kNone;
}

const Json& WriteReply::sent_json() const {
  static const Json kNull;
  return from_text_ ? kNull : body_;
}

Result<WriteReply> ConfirmedWrite::read(const ApiResponse& response, const RepliedRequest& request) const {
  WICK_ASSIGN(Json body, ValueRead{}.read(response, request));
  // A string is a JSON string document or a text that is not JSON at all.
  const bool from_text = body.is_string() && !parse_json(response.body);
  return WriteReply(std::move(body), from_text);
}

OperationReply OperationReply::started(WriteReply operation, std::string id) {
  return OperationReply(std::move(operation), std::move(id), true);
}

OperationReply OperationReply::done(WriteReply reply) { return OperationReply(std::move(reply), std::string(), false); }

// Whether the operation will succeed is not known until it is followed, so
// a 202 that does not name it is no success.
Result<OperationReply> OperationStart::read(const ApiResponse& response, const RepliedRequest& request) const {
  if (response.status != 202) {
    WICK_ASSIGN(WriteReply reply, ConfirmedWrite{}.read(response, request));
    return OperationReply::done(std::move(reply));
  }
  // An empty body names nothing, followed or not.
  if (response.body.empty()) return cannot_follow(reply_without_id(request.method, request.target));
  if (!follow) {
    WICK_ASSIGN(WriteReply reply, ConfirmedWrite{}.read(response, request));
    const std::string* named = id_text(reply.body());
    std::string id = named != nullptr ? *named : std::string();
    return OperationReply::started(std::move(reply), std::move(id));
  }
  // Nested too deep or not JSON at all, it names no operation alike.
  std::optional<Json> operation = parse_json(response.body);
  if (!operation) return cannot_follow(reply_not_json(request.method, request.target));
  if (!operation->is_object()) return cannot_follow(reply_not_an_object(request.method, request.target));
  Result<std::string> id = reply_id(*operation, request.method, request.target);
  if (!id) return cannot_follow(id.error());
  return OperationReply::started(WriteReply(std::move(*operation)), std::move(*id));
}

}  // namespace wick
