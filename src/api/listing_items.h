// Where a paged listing puts its items as it reads them (ApiClient::
// list_each), so that a command can turn each item into what it prints
// without the whole listing held as JSON values.
#pragma once

#include "core/json_fwd.h"

namespace wick {

class ListingItemFields;

class ListingItems {
 public:
  virtual ~ListingItems() = default;
  // A page begins; its items follow.
  virtual void begin_page() = 0;
  // One element of the page's "items" array, in order.
  virtual void add(Json&& item) = 0;
  // Forgets what `add` received since the page began: the page is read
  // again another way, and its items come again from the first.
  virtual void restart_page() = 0;
  // Where the items that read_listing_page_quickly reads go as their
  // wanted members (core/json_reader.h), instead of whole to `add`; null
  // for whole items. A page that reader gives up on comes whole to `add`
  // after restart_page.
  virtual ListingItemFields* item_fields() { return nullptr; }
};

}  // namespace wick
