// Beats settings may be written nested or as dotted keys
// (output.elasticsearch.hosts); the conversion reads both after expanding
// every dotted key into nested objects.
#pragma once

#include <optional>
#include <string_view>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// Objects rebuilt with every key split at '.' into nested objects, in key
// order: two objects at one place are merged, member by member. Empty pieces
// become empty keys. Lists are expanded element by element.
//
// The Beats' configuration library reads two keys of one table that reach
// one place with anything but objects there (a: {b: 2} beside a.b: 1, or
// a: 5 beside a.b: 1) in a way of its own, and a piece of a dotted key that
// is an integer (x.0) as a list index: both are refused, naming the keys.
Result<Json> expand_dotted_keys(const Json& value);

// Whether the Beats' configuration library reads a piece of a dotted key as
// a list index: an integer as Go writes one (sign, 0b 0o 0x or a leading 0
// for the base, '_' between digits) within the signed 64-bit range.
bool is_index_piece(std::string_view piece);

// Removes the value at the dotted path and returns it; an inner object left
// empty is removed too. Nothing when a piece is absent or not an object.
std::optional<Json> take_dotted_path(Json& object, std::string_view path);

// Stores the value at the dotted path, adding missing objects; a piece that
// holds a non-object drops the value.
void set_dotted_path(Json& object, std::string_view path, Json value);

}  // namespace wick
