// Beats settings may be written nested or as dotted keys
// (output.elasticsearch.hosts); the conversion reads both after expanding
// every dotted key into nested objects.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// A dotted key with a piece the Beats read as a list index (x.0), kept as
// a key: where the expanded value holds it (a JSON pointer to that piece),
// and the refusal of an import that would carry it into a layer.
struct IndexKey {
  std::string at;
  std::string refusal;
};

// What an expansion lets pass that it would otherwise refuse.
struct DottedKeyRules {
  // Whether, at a dotted path from the top (list elements as [i]), a later
  // key may replace what an earlier one put there, as the expansion of
  // dotted keys itself would: for values the import replaces whatever they
  // hold.
  std::function<bool(std::string_view path)> later_replaces;
  // When given, index keys are kept as keys and listed here, for the caller
  // to refuse only if it carries them over.
  std::vector<IndexKey>* index_keys = nullptr;
};

// Objects rebuilt with every key split at '.' into nested objects, in key
// order: two objects at one place are merged, member by member. Empty pieces
// become empty keys. Lists are expanded element by element.
//
// The Beats' configuration library reads two keys of one table that reach
// one place with anything but objects there (a: {b: 2} beside a.b: 1, or
// a: 5 beside a.b: 1) in a way of its own, and a piece of a dotted key that
// is an integer (x.0) as a list index: both are refused, naming the keys,
// unless `rules` lets them pass.
Result<Json> expand_dotted_keys(const Json& value, const DottedKeyRules& rules = {});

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
