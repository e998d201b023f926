/*
 * Looks a member up through member_or_null, so that a record that is no object, an absent member
 * and a null one read alike.
 */
#include "output/member_text.h"

#include "core/json.h"
#include "core/json_text.h"
#include "output/terminal_text.h"

namespace wick {

std::string member_string(const Json& record, std::string_view member) {
  const Json& value = member_or_null(record, member);
  return value.is_string() ? single_line(value.get_ref<const std::string&>()) : std::string();
}

std::string member_json_text(const Json& record, std::string_view member) {
  return to_json_compact(member_or_null(record, member));
}

}  // namespace wick
