// The two JSON readers behind parse_json (core/json.h), apart so that each
// can be checked against the other.
//
// The quick reader builds the value in one pass straight from the text. It
// reads the JSON texts servers send (any nesting within the bound, escapes,
// UTF-8, integers of any length and every finite float, a NUL byte after
// the value ending the text) and gives up on anything else: text that is no
// JSON, and floats beyond the double range, which it leaves to the full
// reader. The full reader is nlohmann's parser within the same
// rules; parse_json asks it whenever the quick one gives up, so it alone
// decides what is refused.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/json_fwd.h"

namespace wick {

class StreamedItemFields;

// The value of `text`, or nullopt where the full reader is to decide. What
// it returns is what the full reader returns, to the type of every number.
std::optional<Json> read_json_quickly(std::string_view text);

// An object with an array member `member`, read in the same one pass
// without holding that array's elements: each element of the top-level
// `member` array goes to `on_item` as soon as it is read, and the object
// comes back with its other members and `member` as an empty array (a
// `member` that is no array stays in it as it is). Where the object names
// `member` again, `on_repeat` is called to take back what was handed on,
// and the last one counts, as in the whole value. nullopt where
// read_json_quickly would give up and where the text is no object;
// `on_item` may have been called by then.
std::optional<Json> read_streamed_object_quickly(std::string_view text, std::string_view member,
                                                 const std::function<void(Json&& item)>& on_item,
                                                 const std::function<void()>& on_repeat);

// read_streamed_object_quickly, reading each item only for the members
// `fields` wants; the other members are read as far as needed to know the
// text is what read_json_quickly reads.
std::optional<Json> read_streamed_object_quickly(std::string_view text, std::string_view member,
                                                 StreamedItemFields& fields, const std::function<void()>& on_repeat);

// nlohmann's parser: the value, or nullopt when `text` is no single JSON
// value (trailing white space allowed) or nests deeper than kMaxJsonDepth.
std::optional<Json> read_json_fully(std::string_view text);

}  // namespace wick
