// The ids replies give for the requests that follow them. An id is a text
// that is_object_id (core/object_id.h): anything else in its place would
// make a path that names the collection itself ("/api/v1/teams/",
// "/taps/?after=0", "/teams/.." that a proxy resolves to "/teams") or a
// body that sends null where the id belongs, so it is never taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/http_message.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// The `id` of `object` when it is an id as above; nullptr for any other
// `id`, none, or a value that is no object.
const std::string* id_text(const Json& object);

// What stands in the place of `object`'s id when it is none (id_text gives
// nullptr): "no id" (none, null or the empty text), "an id that is not
// text: {compact JSON}" or "the id {quoted}, which names no object" ("."
// or ".."); nullopt when the id is one.
std::optional<std::string> missing_id(const Json& object);

// The reply's id (id_text), or the failure "the reply to {METHOD} {target}
// has {missing_id}".
Result<std::string> reply_id(const Json& reply, HttpMethod method, std::string_view target);

}  // namespace wick
