/*
 * Words the failures to read a reply. The errors all begin with the text from reply_to, so they
 * name the request in one form and with its target bounded; reply_without_id gets there through
 * reply_having, which supplies the "has".
 */
#include "api/unreadable_reply.h"

#include <string>

#include "api/shown_target.h"

namespace wick {

std::string reply_to(HttpMethod method, std::string_view target) {
  return "the reply to " + std::string(method_text(method)) + " " + shown_target(target);
}

Error reply_not_an_object(HttpMethod method, std::string_view target) {
  return Error(reply_to(method, target) + " is not a JSON object");
}

Error reply_not_json(HttpMethod method, std::string_view target) {
  return Error(reply_to(method, target) + " is not JSON");
}

Error reply_having(HttpMethod method, std::string_view target, std::string_view what) {
  return Error(reply_to(method, target) + " has " + std::string(what));
}

Error reply_without_id(HttpMethod method, std::string_view target) { return reply_having(method, target, "no id"); }

}  // namespace wick
