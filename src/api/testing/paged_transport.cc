/*
 * Builds each page from the page number in the request's cursor and puts the next page's cursor in
 * the reply, so nothing is kept between requests.
 */
#include "api/testing/paged_transport.h"

namespace wick {

Result<ApiResponse> PagedTransport::send(ApiRequest request) const {
  int page = 0;
  if (const std::size_t at = request.path.find("cursor=p"); at != std::string::npos) {
    // stoi stops at the first character that is not a digit, so the padding is ignored.
    page = std::stoi(request.path.substr(at + 8));
  }
  std::string body = R"({"items": [)";
  for (int i = 0; i < per_page_; ++i) {
    if (i) body += ',';
    // With 3 pages of 10, item 5 of page 2 has index 25, and only index 29 is last.
    body += item_(page * per_page_ + i, page + 1 == pages_ && i + 1 == per_page_);
  }
  body += "]";
  if (page + 1 < pages_) body += R"(, "next_cursor": ")" + paged_cursor(page + 1, cursor_bytes_) + '"';
  body += "}";
  return ApiResponse{200, {}, std::move(body)};
}

std::string paged_cursor(int page, std::size_t bytes) {
  std::string cursor = "p" + std::to_string(page);
  if (cursor.size() < bytes) {
    cursor += '_';
    cursor.resize(bytes, 'c');
  }
  return cursor;
}

}  // namespace wick
