// The id of a server object, as a reply gives it or a record keeps it,
// before it becomes a path segment or is stored: a text that is not empty
// and is not "." or "..". Anything else in its place would make a path that
// names the collection itself ("/api/v1/teams/") or climbs out of it
// ("/change-sets/.." that a proxy resolves to "/change-sets").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

// Whether `text` can name an object.
bool is_object_id(std::string_view text);

// What is wrong with `text` as an id, nullopt when it is one: "no id" for
// the empty text, "the id {quoted}, which names no object" for "." and
// "..".
std::optional<std::string> id_refusal(std::string_view text);

}  // namespace wick
