#include "api/reply_id.h"

#include "api/unreadable_reply.h"
#include "core/json.h"

namespace wick {

const std::string* id_text(const Json& object) {
  const Json& id = member_or_null(object, "id");
  if (!id.is_string() || id.get_ref<const std::string&>().empty()) return nullptr;
  return &id.get_ref<const std::string&>();
}

Result<std::string> reply_id(const Json& reply, HttpMethod method, std::string_view target) {
  if (const std::string* id = id_text(reply)) return *id;
  return reply_without_id(method, target);
}

}  // namespace wick
