// The ids replies give for the requests that follow them. An id is a text
// that is not empty: anything else in its place would make a path that
// names the collection itself ("/api/v1/teams/", "/taps/?after=0") or a
// body that sends null where the id belongs, so it is never taken.
#pragma once

#include <string>
#include <string_view>

#include "api/http_message.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// The `id` of `object` when it is a text that is not empty; nullptr for
// any other `id`, none, or a value that is no object.
const std::string* id_text(const Json& object);

// The reply's id (id_text), or the failure "the reply to {METHOD} {target}
// has no id".
Result<std::string> reply_id(const Json& reply, HttpMethod method, std::string_view target);

}  // namespace wick
