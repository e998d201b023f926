#include "api/api_client.h"

#include <algorithm>
#include <set>
#include <thread>

#include "api/api_error.h"
#include "api/idempotency_key.h"
#include "api/listing_page.h"
#include "api/path_segment.h"
#include "api/request_head.h"
#include "api/shown_target.h"
#include "api/transport_failure.h"
#include "core/byte_size_text.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/sha256.h"
#include "core/shown_text.h"

namespace wick {
namespace {

using std::chrono::milliseconds;

constexpr int kMaxAttempts = 3;  // lost connections and 503 replies
constexpr int kMaxAttemptsOn429 = 5;
constexpr std::uint64_t kMaxRetryAfterSeconds = 10;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether sending the request twice does no harm: GETs, and POSTs that the
// server deduplicates by idempotency key. Agent enrollments and token
// creations mint secrets on every call and are never repeated.
bool is_retry_safe(const ApiRequest& request) {
  switch (request.method) {
    case HttpMethod::Get:
      return true;
    case HttpMethod::Post:
      return !request.agent && !starts_with(request.path, "/api/v1/tokens") &&
             !starts_with(request.path, "/api/v1/enrollment-tokens");
    default:
      return false;
  }
}

// The wait after a 503 or 429: "retry-after" as an optional "+" and decimal
// digits fitting 64 bits, at most 10 seconds; anything else waits 1 second.
milliseconds retry_after_wait(const ApiResponse& response) {
  const milliseconds fallback(1000);
  const auto header = find_header(response.headers, "retry-after");
  if (!header) return fallback;
  std::string_view digits = *header;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return fallback;
  std::uint64_t seconds = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return fallback;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (seconds > (UINT64_MAX - d) / 10) return fallback;
    seconds = seconds * 10 + d;
  }
  return milliseconds(std::min(seconds, kMaxRetryAfterSeconds) * 1000);
}

// "tried 3 times over 1.6 s": a transport's own error, such as curl's
// "Failed to connect ... after 0 ms", tells of the last attempt only.
std::string attempts_text(int attempts, std::chrono::steady_clock::duration spent) {
  const auto tenths = (std::chrono::duration_cast<milliseconds>(spent).count() + 50) / 100;
  return "tried " + std::to_string(attempts) + " times over " + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + " s";
}

}  // namespace

void ApiClient::real_sleep(milliseconds duration) { std::this_thread::sleep_for(duration); }

std::chrono::steady_clock::time_point ApiClient::real_clock() { return std::chrono::steady_clock::now(); }

ApiClient::ApiClient(std::shared_ptr<const HttpTransport> transport, Sleeper sleeper, Clock clock)
    : transport_(std::move(transport)), sleeper_(std::move(sleeper)), clock_(std::move(clock)) {}

Result<ApiResponse> ApiClient::send_with_retry(ApiRequest request) const {
  const bool retry_safe = is_retry_safe(request);
  if (retry_safe && request.method == HttpMethod::Post && !find_header(request.headers, "idempotency-key")) {
    request.headers.emplace_back("idempotency-key", new_idempotency_key());
  }
  // The time the attempts took: their exchanges as the clock measured them,
  // and the waits between them as asked of the sleeper.
  std::chrono::steady_clock::duration spent{};
  auto wait = [this, &spent](milliseconds duration) {
    if (duration.count() > 0) sleeper_(duration);
    spent += duration;
  };
  for (int attempt = 1;; ++attempt) {
    const auto start = clock_();
    auto result = transport_->send(request);
    spent += clock_() - start;
    if (!result) {
      // Only a failure on the way may go differently; an oversized body, or
      // a request that could not be sent at all, would only come again.
      const bool repeatable = retry_safe && result.error().cause<TransportFailure>() != nullptr;
      if (repeatable && attempt < kMaxAttempts) {
        wait(attempt == 1 ? milliseconds(500) : milliseconds(1000));
        continue;
      }
      // The transport's own error tells of the last attempt only.
      if (attempt == 1) return result;
      return std::move(result).error().context(attempts_text(attempt, spent));
    }
    const auto status = result->status;
    const bool retry =
        (status == 503 && retry_safe && attempt < kMaxAttempts) || (status == 429 && attempt < kMaxAttemptsOn429);
    if (!retry) return result;
    wait(retry_after_wait(*result));
  }
}

Result<ApiResponse> ApiClient::send_checked(ApiRequest request) const {
  const bool carries_api_token = !request.agent;
  WICK_ASSIGN(auto response, send_with_retry(std::move(request)));
  if (is_success_status(response)) return response;
  ApiError error = api_error_from_response(response);
  error.api_token_refused = carries_api_token && response.status == 401;
  return Error(std::move(error));
}

Result<std::optional<Json>> ApiClient::get_optional(std::string_view path) const {
  auto result = call(get_request(path), ObjectRead{});
  if (result) return std::optional<Json>(std::move(*result));
  const ApiError* api_error = result.error().cause<ApiError>();
  if (api_error != nullptr && api_error->status == 404) return std::optional<Json>();
  return std::move(result).error();
}

Result<std::string> ApiClient::get_bytes(std::string_view path, std::uint64_t limit) const {
  ApiRequest request(HttpMethod::Get, std::string(path));
  request.reply_limit = limit;
  WICK_ASSIGN(auto response, send_checked(std::move(request)));
  return std::move(response.body);
}

namespace {

// list_all's items, gathered into one array.
class GatheredItems final : public StreamedItems {
 public:
  void begin_page() override { page_start_ = items_.size(); }
  void add(Json&& item) override { items_.push_back(std::move(item)); }
  void restart_page() override { items_.resize(page_start_); }
  Json::array_t take() { return std::move(items_); }

 private:
  Json::array_t items_;
  std::size_t page_start_ = 0;
};

}  // namespace

Result<Json> ApiClient::list_all(std::string_view path, std::optional<int> page_limit,
                                 const ListingLimits& limits) const {
  GatheredItems items;
  WICK_ASSIGN(Json result, list_each(path, items, page_limit, limits));
  result[std::string(kListingItemsMember)] = items.take();
  return result;
}

Result<Json> ApiClient::list_each(std::string_view path, StreamedItems& items, std::optional<int> page_limit,
                                  const ListingLimits& limits) const {
  auto query_separator = [](std::string_view text) { return text.find('?') != std::string_view::npos ? "&" : "?"; };
  std::string first(path);
  if (page_limit) first += query_separator(first) + ("limit=" + std::to_string(*page_limit));
  const std::string cursor_prefix = first + query_separator(first) + "cursor=";
  const std::string listing = "listing " + shown_target(path);
  // What is kept of each cursor, to tell one given twice: its digest, so
  // that long cursors over many pages take no more room than short ones.
  std::set<Sha256Digest> cursors_seen;
  std::uint64_t pages = 0;
  std::uint64_t bytes = 0;
  // A GET of one more page, within the bounds of the whole listing. Each
  // page is read by its members: a reply of another shape (a proxy's HTML
  // page, a broken body) is a failure, not an empty page.
  auto get_page = [&](const std::string& target) -> Result<Json> {
    if (++pages > limits.pages) return Error("more than " + std::to_string(limits.pages) + " pages").context(listing);
    WICK_ASSIGN(ApiResponse response, send_checked(ApiRequest(HttpMethod::Get, target)));
    bytes += response.body.size();
    if (bytes > limits.bytes) {
      return Error("the pages add up to more than " + byte_size_text(limits.bytes)).context(listing);
    }
    return read_listing_page(response.body, target, items);
  };
  std::string target = first;
  WICK_ASSIGN(Json page, get_page(target));
  for (;;) {
    WICK_ASSIGN(const std::optional<std::string> cursor, next_page_cursor(page, target));
    if (!cursor) break;
    const std::string& text = *cursor;
    // A server that hands out a cursor twice would keep us paging forever.
    if (!cursors_seen.insert(sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})).second) {
      return Error("the server repeated the page cursor " + shown_quoted(text)).context(listing);
    }
    // A cursor of any size is counted before it is encoded: its page's
    // request, three times the cursor's size for a cursor of "/", is never
    // built when no head could carry it.
    if (const std::size_t size = cursor_prefix.size() + encoded_path_segment_size(text); size > kRequestHeadLimit) {
      return Error("the page cursor " + shown_quoted(text) + " makes a request target of " + std::to_string(size) +
                   " bytes, longer than the " + std::to_string(kRequestHeadLimit) +
                   " bytes the HTTP library sends whole")
          .context(listing);
    }
    target = cursor_prefix + encode_path_segment(text);
    WICK_ASSIGN(page, get_page(target));
  }
  return listing_rest(std::move(page));
}

ApiRequest get_request(std::string_view path) { return ApiRequest(HttpMethod::Get, std::string(path)); }

ApiRequest json_request(HttpMethod method, std::string_view path, const Json& body) {
  return with_json_body(ApiRequest(method, std::string(path)), body);
}

ApiRequest with_json_body(ApiRequest request, const Json& value) {
  request.body = to_json_compact(value);
  request.headers.emplace_back("content-type", "application/json");
  return request;
}

}  // namespace wick
