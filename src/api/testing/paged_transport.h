// A transport that serves a long collection page by page, for benchmarks
// of commands that gather every page: each page is built when it is asked
// for, so only the client holds what it gathered.
#pragma once

#include <functional>
#include <string>

#include "api/http_transport.h"

namespace wick {

class PagedTransport final : public HttpTransport {
 public:
  // `item` gives the JSON text of the item numbered `index` (from 0);
  // `last` is true for the very last item of the last page.
  using ItemText = std::function<std::string(int index, bool last)>;

  // Each page's cursor is paged_cursor(its number, `cursor_bytes`).
  PagedTransport(int pages, int per_page, ItemText item, std::size_t cursor_bytes = 0)
      : pages_(pages), per_page_(per_page), item_(std::move(item)), cursor_bytes_(cursor_bytes) {}

  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  // A request whose query holds "cursor=pN" (and whatever follows the
  // number) gets page N; any other, page 0.
  Result<ApiResponse> send(ApiRequest request) const override;

 private:
  int pages_;
  int per_page_;
  ItemText item_;
  std::size_t cursor_bytes_;
};

// The cursor of page `page`: "p{page}", padded with "_" and "c" to `bytes`
// when shorter; characters that go in a query as they are.
std::string paged_cursor(int page, std::size_t bytes);

}  // namespace wick
