#include "api/reply_id.h"

#include "api/unreadable_reply.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/unicode.h"

namespace wick {
namespace {

// "." and ".." are path steps, not names: sent as a segment, a proxy that
// normalises paths takes them for the collection or its parent.
bool is_path_step(std::string_view text) { return text == "." || text == ".."; }

}  // namespace

const std::string* id_text(const Json& object) {
  const Json& id = member_or_null(object, "id");
  if (!id.is_string()) return nullptr;
  const std::string& text = id.get_ref<const std::string&>();
  if (text.empty() || is_path_step(text)) return nullptr;
  return &text;
}

std::optional<std::string> missing_id(const Json& object) {
  if (id_text(object) != nullptr) return std::nullopt;
  const Json& id = member_or_null(object, "id");
  if (id.is_null() || (id.is_string() && id.get_ref<const std::string&>().empty())) return "no id";
  if (!id.is_string()) return "an id that is not text: " + to_json_compact(id);
  return "the id " + quoted(id.get_ref<const std::string&>()) + ", which names no object";
}

Result<std::string> reply_id(const Json& reply, HttpMethod method, std::string_view target) {
  if (const std::string* id = id_text(reply)) return *id;
  return reply_having(method, target, *missing_id(reply));
}

}  // namespace wick
