// Plugin settings as JSON: the attribute values of a parsed pipeline turned
// into the options of an imported instance. A setting written more than once
// adds up, as it does in Logstash (two add_field hashes, several tags).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json_fwd.h"
#include "importers/logstash/lscl_ast.h"

namespace wick {

// An object with one member per attribute name; repeated names are merged
// from the left with merge_repeated_settings.
Json settings_from_attributes(const std::vector<PluginAttribute>& attributes, bool support_escapes);

// true/false barewords become booleans, numbers become unsigned, signed or
// floating numbers (or stay text past those ranges), strings are
// unescaped, a plugin value becomes {name: settings}.
Json setting_value(const ConfigValue& value, bool support_escapes);

// A number that no layer can hold as Logstash reads it: an integer past the
// signed 64-bit range, which Logstash keeps exactly, as Ruby does, or a
// decimal past the range of a double, which it reads as an infinity.
// `setting` is the attribute that holds it, `position` that attribute's,
// `what` says which of the two it is.
struct NumberPastRange {
  std::string setting;
  std::string text;
  std::size_t position = 0;
  std::string what;
};

// The first such number in the attributes' values, hashes, arrays and
// plugin values included.
std::optional<NumberPastRange> number_past_range(const std::vector<PluginAttribute>& attributes);

// A hash as an object; of two entries with the same key text the later wins.
Json hash_to_object(const std::vector<HashEntry>& entries, bool support_escapes);

// Merges the earlier and the later value of one setting: arrays are extended,
// objects merged member by member, equal values kept once, and anything else
// paired into a two-element array.
Json merge_repeated_settings(Json earlier, Json later);

}  // namespace wick
