#include "api/reply_body.h"

#include "core/json.h"
#include "core/unicode.h"

namespace wick {

Json json_or_text(std::string_view body) {
  if (auto parsed = parse_json(body)) return std::move(*parsed);
  return Json(lossy_utf8(body));
}

Json json_of_body(std::string_view body) {
  if (body.empty()) return nullptr;
  return json_or_text(body);
}

}  // namespace wick
