// Where a paged listing puts its items as it reads them (ApiClient::
// list_each), so that a command can turn each item into what it prints
// without the whole listing held as JSON values.
#pragma once

#include "core/json_fwd.h"

namespace wick {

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
};

}  // namespace wick
