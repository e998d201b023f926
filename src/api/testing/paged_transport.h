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

  PagedTransport(int pages, int per_page, ItemText item) : pages_(pages), per_page_(per_page), item_(std::move(item)) {}

  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  // A request whose query holds "cursor=pN" gets page N; any other, page 0.
  Result<ApiResponse> send(ApiRequest request) const override;

 private:
  int pages_;
  int per_page_;
  ItemText item_;
};

}  // namespace wick
