// The page of a paged listing as servers send it: an object whose "items"
// array holds the page's items, with a "next_cursor" string naming the next
// page (none on the last page), and other members beside them. This is the
// one place that knows those names, and the one rule for reading the items
// of a listing, whether its pages are followed or its one reply is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/http_message.h"
#include "api/reply_use.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

class StreamedItems;

inline constexpr std::string_view kListingItemsMember = "items";
inline constexpr std::string_view kListingNextCursorMember = "next_cursor";

// Whether the items of a listing's reply (an object) can be read: an
// "items" array, or none at all (null or absent), which lists nothing. An
// "items" of any other kind is a reply the program cannot read, not an
// empty listing: it fails, "the reply to {METHOD} {target} has items that
// are not a JSON array".
Status check_listing_items(const Json& reply, HttpMethod method, std::string_view target);

// Reads one page into `items`: in one pass that hands each item on as it is
// read, or, where that pass gives up, through the whole value. Returns the
// page's other members, with "items" an empty array when it was an array.
// A body that is no JSON object fails, "the reply to GET {target} is not a
// JSON object"; one whose items cannot be read fails as
// check_listing_items says.
Result<Json> read_listing_page(std::string_view body, const std::string& target, StreamedItems& items);

// A listing a GET reads in one reply as ListingRead reads it, but each item goes
// to `items` as it is read (read_listing_page): the reply is never held as
// JSON values whole, so that what a command keeps of a long listing is
// what it prints. The reply comes back as read_listing_page returns it.
struct ListingReadEach {
  using Reply = Json;
  StreamedItems& items;
  Result<Json> read(const ApiResponse& response, const RepliedRequest& request) const;
};

// The cursor of the page after `page`, the reply to a GET of `target`:
// its "next_cursor" text; nullopt on the last page, whose cursor is null or
// absent. A cursor of any other kind (a number, an object) names no page
// and may not end the listing either, as if it were whole: it fails, "the
// reply to GET {target} has a next_cursor that is neither a JSON string nor
// null".
Result<std::optional<std::string>> next_page_cursor(const Json& page, std::string_view target);

// What a whole listing returns but for its items: the last page's other
// members, with a null cursor.
Json listing_rest(Json last_page);

}  // namespace wick
