// What a command says of a 2xx reply it cannot read: the request it
// answers, and whether its body was no JSON at all, JSON of another shape
// than the command reads, or an object without what the command needs of
// it.
#pragma once

#include <string>
#include <string_view>

#include "api/http_message.h"
#include "core/error.h"

namespace wick {

// "the reply to {METHOD} {target}": the context of every failure to read a
// 2xx reply, the target bounded as shown_target bounds it
// (api/shown_target.h).
std::string reply_to(HttpMethod method, std::string_view target);

// "the reply to {METHOD} {target} is not a JSON object": a reply read by
// its members (a listing's page, an object shown or acted on) that is any
// other value, or no JSON at all.
Error reply_not_an_object(HttpMethod method, std::string_view target);

// "the reply to {METHOD} {target} is not JSON": a body that is printed as
// the server sent it but does not parse (empty, a proxy's page, cut short).
Error reply_not_json(HttpMethod method, std::string_view target);

// "the reply to {METHOD} {target} has {what}": an object whose members are
// not what the command reads ("items that are not a JSON array"), or that
// lacks one it needs ("no id", "an item without an id").
Error reply_having(HttpMethod method, std::string_view target, std::string_view what);

// reply_having "no id": a reply whose id a further request needs.
Error reply_without_id(HttpMethod method, std::string_view target);

}  // namespace wick
