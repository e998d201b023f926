#include "api/http_message.h"

#include "core/json.h"
#include "core/json_refusal.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {
std::string_view method_text(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Patch:
      return "PATCH";
    case HttpMethod::Delete:
      return "DELETE";
  }
  return "GET";
}

std::optional<std::string> find_header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

std::string_view path_as_shown(const ApiRequest& request) {
  return request.shown_path ? std::string_view(*request.shown_path) : std::string_view(request.path);
}

bool is_success_status(const ApiResponse& response) { return response.status >= 200 && response.status <= 299; }

Json json_or_text(std::string_view body) {
  if (auto parsed = parse_json(body)) return std::move(*parsed);
  return Json(lossy_utf8(body));
}

Result<Json> json_of_body(std::string_view body) {
  if (body.empty()) return Json(nullptr);
  if (auto parsed = parse_json(body)) return std::move(*parsed);
  if (auto too_deep = json_depth_refusal(body)) return Error(std::move(*too_deep));
  return Json(lossy_utf8(body));
}

}  // namespace wick
