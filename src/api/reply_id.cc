#include "api/reply_id.h"

#include "api/unreadable_reply.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/object_id.h"
#include "core/shown_text.h"

namespace wick {

const std::string* id_text(const Json& object) {
  const Json& id = member_or_null(object, "id");
  if (!id.is_string()) return nullptr;
  const std::string& text = id.get_ref<const std::string&>();
  return is_object_id(text) ? &text : nullptr;
}

std::optional<std::string> missing_id(const Json& object) {
  const Json& id = member_or_null(object, "id");
  if (id.is_null()) return "no id";
  if (!id.is_string()) return "an id that is not text: " + shown_text(to_json_compact(id));
  return id_refusal(id.get_ref<const std::string&>());
}

Result<std::string> reply_id(const Json& reply, HttpMethod method, std::string_view target) {
  if (const std::string* id = id_text(reply)) return *id;
  return reply_having(method, target, *missing_id(reply));
}

}  // namespace wick
