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
#include <span>
#include <utility>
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

// What the reading of a listing page for a few members of each item hands
// those members to.
class ListingItemFields {
 public:
  virtual ~ListingItemFields() = default;
  // An item begins. An item that is no object has no members.
  virtual void begin_item() = 0;
  // The index of the member `key` among those wanted, or -1.
  virtual int wanted(std::string_view key) const = 0;
  // The value of wanted member `index`: a string's text, or a value of
  // another type. A repeated member comes again: its last value counts.
  virtual void string_member(int index, std::string_view text) = 0;
  virtual void value_member(int index, Json&& value) = 0;
  // A wanted member that is an object of strings in ascending order of
  // their keys, none repeated (as servers send labels): its members, views
  // into the page text.
  virtual void string_pairs_member(int index, std::span<const std::pair<std::string_view, std::string_view>> pairs) = 0;
  // The item ended.
  virtual void end_item() = 0;
};

// read_listing_page_quickly, reading each item only for the members
// `fields` wants; the other members are read as far as needed to know the
// text is what read_json_quickly reads.
std::optional<Json> read_listing_page_quickly(std::string_view text, ListingItemFields& fields);

// nlohmann's parser: the value, or nullopt when `text` is no single JSON
// value (trailing white space allowed) or nests deeper than kMaxJsonDepth.
std::optional<Json> read_json_fully(std::string_view text);

}  // namespace wick
