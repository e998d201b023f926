// What the commands use to talk to the server: the rules every request obeys
// on top of the shared transport.
//
// - Retries: GET, and POST except agent requests and POSTs to the token and
//   enrollment-token collections, are sent again after a failure on the way
//   (TransportFailure: no connection, a timeout, a lost connection) or a
//   503 (3 attempts in all); any request after a 429 (5 attempts in all).
//   A request that could not be sent at all (no server configured, the
//   HTTPS module missing) is not sent again.
//   One attempt counter serves all kinds. A transport failure that ends a
//   request sent more than once (a server unreachable, a timeout, a
//   certificate refused) is reported with the number of attempts and the
//   time they took.
// - Repeatable POSTs carry one "idempotency-key" for all attempts.
// - Non-2xx replies become ApiError values (send_checked and above).
// - A 2xx reply is read by what the command uses it for (call, with the
//   uses of api/reply_use.h); JSON nested past the reader's bound is
//   refused.
// - Replies are bounded (the limits in api/http_message.h), and so is a
//   paged listing as a whole (ListingLimits).
//
// Copies share the transport. Waits between attempts go through the sleeper,
// and the time the attempts took is read from the clock: tests replace both.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/http_message.h"
#include "api/http_transport.h"
#include "api/path_segment.h"
#include "api/reply_use.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "core/streamed_items.h"

namespace wick {

// Bounds on one paged listing, far above any real collection, so that a
// server that hands out new cursors forever ends the command instead of
// filling memory.
struct ListingLimits {
  std::uint64_t pages = 10'000;
  // The reply bodies of all pages together.
  std::uint64_t bytes = std::uint64_t{256} << 20;
};

class ApiClient {
 public:
  using Sleeper = std::function<void(std::chrono::milliseconds)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Waits with std::this_thread::sleep_for.
  static void real_sleep(std::chrono::milliseconds duration);
  // std::chrono::steady_clock::now().
  static std::chrono::steady_clock::time_point real_clock();

  explicit ApiClient(std::shared_ptr<const HttpTransport> transport, Sleeper sleeper = real_sleep,
                     Clock clock = real_clock);

  const HttpTransport& transport() const { return *transport_; }
  std::optional<std::string> transport_base_url() const { return transport_->transport_base_url(); }

  // The last reply after the retries, whatever its status.
  Result<ApiResponse> send_with_retry(ApiRequest request) const;
  // The reply of a 2xx status; any other status becomes an ApiError.
  Result<ApiResponse> send_checked(ApiRequest request) const;
  // The one reader of replies: sends the request and reads its 2xx reply
  // as `use` says (api/reply_use.h), which names what the command does
  // with it.
  //   api.call(get_request(path), ObjectRead{})
  //   api.call(json_request(HttpMethod::Post, path, body), ConfirmedWrite{})
  template <typename Use>
  Result<typename Use::Reply> call(ApiRequest request, const Use& use) const {
    RepliedRequest replied{request.method, std::string(path_as_shown(request))};
    WICK_ASSIGN(ApiResponse response, send_checked(std::move(request)));
    return use.read(response, replied);
  }
  // A read of an object that may not exist: call with ObjectRead, but
  // nullopt on a 404 reply; every other error is returned.
  Result<std::optional<Json>> get_optional(std::string_view path) const;
  // The body bytes of a GET, unchanged, refused past `limit` bytes.
  Result<std::string> get_bytes(std::string_view path, std::uint64_t limit = kDownloadReplyLimit) const;
  // Every page of a collection: `path`, which may hold a query, with
  // "limit={page_limit}" added unless there is none, then again with
  // "cursor" set to each page's `next_cursor` until a page has none. The
  // last page's object with `items` holding all items and `next_cursor`
  // null. A cursor given twice, or a listing past `limits`, fails,
  // "listing {path}: ..."; a page that is not a JSON object fails, "the
  // reply to GET {page path} is not a JSON object", and so does one whose
  // items cannot be read (check_listing_items in api/listing_page.h) or
  // whose cursor is neither text nor null (next_page_cursor). A page
  // without items adds none.
  Result<Json> list_all(std::string_view path, std::optional<int> page_limit = kListPageLimit,
                        const ListingLimits& limits = {}) const;

  // list_all without gathering: each item goes to `items` as its page is
  // read, and no page is held whole. Returns what list_all returns but for
  // "items", which is left out; fails as list_all fails.
  Result<Json> list_each(std::string_view path, StreamedItems& items, std::optional<int> page_limit = kListPageLimit,
                         const ListingLimits& limits = {}) const;

  static constexpr int kListPageLimit = 1000;

 private:
  std::shared_ptr<const HttpTransport> transport_;
  Sleeper sleeper_;
  Clock clock_;
};

// A GET of `path`, which may hold a query.
ApiRequest get_request(std::string_view path);
// A request with `body` as its JSON body (with_json_body).
ApiRequest json_request(HttpMethod method, std::string_view path, const Json& body);

// The request with `value` as its compact JSON body (replacing any body) and
// the header ("content-type", "application/json") appended.
ApiRequest with_json_body(ApiRequest request, const Json& value);

}  // namespace wick
