#include "api/listing_page.h"

#include <utility>

#include "api/http_message.h"
#include "api/reply_use.h"
#include "api/unreadable_reply.h"
#include "core/json.h"
#include "core/json_reader.h"
#include "core/streamed_items.h"

namespace wick {

Status check_listing_items(const Json& reply, HttpMethod method, std::string_view target) {
  const Json& items = member_or_null(reply, kListingItemsMember);
  if (items.is_array() || items.is_null()) return {};
  return reply_having(method, target, "items that are not a JSON array");
}

Result<Json> read_listing_page(std::string_view body, const std::string& target, StreamedItems& items) {
  items.begin_page();
  StreamedItemFields* fields = items.item_fields();
  // An "items" named again counts, as in the whole value: the page starts over.
  const auto repeat = [&] { items.restart_page(); };
  auto page = fields != nullptr
                  ? read_streamed_object_quickly(body, kListingItemsMember, *fields, repeat)
                  : read_streamed_object_quickly(
                        body, kListingItemsMember, [&](Json&& item) { items.add(std::move(item)); }, repeat);
  // Both readers leave an "items" that is no array among the other members.
  if (page) {
    WICK_TRY(check_listing_items(*page, HttpMethod::Get, target));
    return std::move(*page);
  }
  items.restart_page();
  WICK_ASSIGN(Json whole, object_of_body(body, HttpMethod::Get, target));
  if (auto page_items = whole.find(std::string(kListingItemsMember));
      page_items != whole.end() && page_items->is_array()) {
    for (Json& item : *page_items) items.add(std::move(item));
    *page_items = Json::array();
  }
  WICK_TRY(check_listing_items(whole, HttpMethod::Get, target));
  return whole;
}

Result<Json> ListingReadEach::read(const ApiResponse& response, const RepliedRequest& request) const {
  return read_listing_page(response.body, request.target, items);
}

Result<std::optional<std::string>> next_page_cursor(const Json& page, std::string_view target) {
  const Json& cursor = member_or_null(page, kListingNextCursorMember);
  if (cursor.is_null()) return std::optional<std::string>();
  if (!cursor.is_string()) {
    return reply_having(HttpMethod::Get, target, "a next_cursor that is neither a JSON string nor null");
  }
  return std::optional<std::string>(cursor.get<std::string>());
}

Json listing_rest(Json last_page) {
  last_page.erase(std::string(kListingItemsMember));
  last_page[std::string(kListingNextCursorMember)] = nullptr;
  return last_page;
}

}  // namespace wick
