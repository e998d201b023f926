// What a command says of a 2xx reply it cannot read: the request it
// answers, and whether its body was no JSON at all or JSON of another shape
// than the command reads.
#pragma once

#include <string>
#include <string_view>

#include "api/http_message.h"
#include "core/error.h"

namespace wick {

// "the reply to {METHOD} {target}": the context of every failure to read a
// 2xx reply.
std::string reply_to(HttpMethod method, std::string_view target);

// "the reply to {METHOD} {target} is not a JSON object": a reply read by
// its members (a listing's page, an object shown or acted on) that is any
// other value, or no JSON at all.
Error reply_not_an_object(HttpMethod method, std::string_view target);

// "the reply to {METHOD} {target} is not JSON": a body that is printed as
// the server sent it but does not parse (empty, a proxy's page, cut short).
Error reply_not_json(HttpMethod method, std::string_view target);

}  // namespace wick
