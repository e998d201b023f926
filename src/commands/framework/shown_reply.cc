/*
 * Picks the ApiClient call, and with it how strictly a reply is checked, from the output mode and
 * the command's TextUse. The get, post and patch helpers only build the request and hand it to
 * request_shown, where the choice is made.
 */
#include "commands/framework/shown_reply.h"

#include <string>
#include <utility>

#include "api/api_client.h"
#include "core/json.h"

namespace wick {

Result<Json> request_shown(const CommandContext& ctx, ApiRequest request, TextUse use) {
  const ApiClient api(ctx.client);
  // Tested first, so that JSON mode overrides the other uses: "[]" under kMembers passes there.
  if (ctx.json || use == TextUse::kDocument) return api.request_document(std::move(request));
  if (use == TextUse::kNothing) return api.request_json(std::move(request));
  if (use == TextUse::kItems) return api.request_listing(std::move(request));
  return api.request_object(std::move(request));
}

Result<Json> get_shown(const CommandContext& ctx, std::string_view path, TextUse use) {
  return request_shown(ctx, ApiRequest(HttpMethod::Get, std::string(path)), use);
}

Result<Json> post_shown(const CommandContext& ctx, std::string_view path, const Json& body, TextUse use) {
  return request_shown(ctx, with_json_body(ApiRequest(HttpMethod::Post, std::string(path)), body), use);
}

Result<Json> patch_shown(const CommandContext& ctx, std::string_view path, const Json& body, TextUse use) {
  return request_shown(ctx, with_json_body(ApiRequest(HttpMethod::Patch, std::string(path)), body), use);
}

}  // namespace wick
