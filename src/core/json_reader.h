// The two JSON readers behind parse_json (core/json.h), apart so that each
// can be checked against the other.
//
// The quick reader builds the value in one pass straight from the text. It
// reads the JSON texts servers send (any nesting within the bound, escapes,
// UTF-8, integers of up to 18 digits and every finite float) and gives up on
// anything else: text that is no JSON, and the rare forms it leaves to the
// full reader (longer integers, floats beyond the double range, a NUL byte
// after the value). The full reader is nlohmann's parser within the same
// rules; parse_json asks it whenever the quick one gives up, so it alone
// decides what is refused.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/json_fwd.h"

namespace wick {

// The value of `text`, or nullopt where the full reader is to decide. What
// it returns is what the full reader returns, to the type of every number.
std::optional<Json> read_json_quickly(std::string_view text);

// A page of a paged listing, an object with an "items" array, read in the
// same one pass without holding its items: each element of the top-level
// "items" array goes to `on_item` as soon as it is read, and the page comes
// back with the other members (an "items" that is no array stays in it).
// nullopt where read_json_quickly would give up, where the page is no object
// and where it names "items" twice; `on_item` may have been called by then.
std::optional<Json> read_listing_page_quickly(std::string_view text, const std::function<void(Json&& item)>& on_item);

// nlohmann's parser: the value, or nullopt when `text` is no single JSON
// value (trailing white space allowed) or nests deeper than kMaxJsonDepth.
std::optional<Json> read_json_fully(std::string_view text);

}  // namespace wick
