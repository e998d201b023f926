// Beats settings may be written nested or as dotted keys
// (output.elasticsearch.hosts); the conversion reads both after expanding
// every dotted key into nested objects.
#pragma once

#include <optional>
#include <string_view>

#include "core/json.h"

namespace wick {

// Objects rebuilt with every key split at '.' into nested objects, in key
// order: a non-object met on the way is replaced by an object, two objects
// at one place are merged (the later entry's members win), anything else at
// one place is replaced. Empty pieces become empty keys. Lists are expanded
// element by element.
Json expand_dotted_keys(const Json& value);

// Removes the value at the dotted path and returns it; an inner object left
// empty is removed too. Nothing when a piece is absent or not an object.
std::optional<Json> take_dotted_path(Json& object, std::string_view path);

// Stores the value at the dotted path, adding missing objects; a piece that
// holds a non-object drops the value.
void set_dotted_path(Json& object, std::string_view path, Json value);

}  // namespace wick
