// A transport for tests that need no network: it hands out scripted outcomes
// in order and records every request sent. With the client's sleeper
// replaced, retry and paging rules run without wall time.
//
//   auto fake = std::make_shared<FakeTransport>();
//   fake->reply(503).reply(200, R"({"ok":true})");
//   ApiClient client(fake, [&](auto d) { waits.push_back(d); });
//   client.call(get_request("/api/v1/me"), ObjectRead{});
//   fake->sent()  // both requests, as sent
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/http_transport.h"

namespace wick {

class FakeTransport final : public HttpTransport {
 public:
  explicit FakeTransport(std::optional<std::string> base_url = "https://fake.example")
      : base_url_(std::move(base_url)) {}

  // Queues a reply for the next request.
  FakeTransport& reply(std::uint16_t status, std::string body = "", HeaderList headers = {});
  // Queues a transport failure (a lost connection: TransportFailure) with
  // this message.
  FakeTransport& fail(std::string message);
  // Queues this transport failure (a connection refused: ServerUnreachable).
  FakeTransport& fail(Error error);

  std::optional<std::string> transport_base_url() const override { return base_url_; }
  // Takes the next queued outcome; with none left, a 404 naming the request.
  // A body past the request's limit fails as ReplyTooLarge.
  Result<ApiResponse> send(ApiRequest request) const override;

  std::vector<ApiRequest> sent() const;

 private:
  std::optional<std::string> base_url_;
  mutable std::mutex mutex_;
  mutable std::deque<std::variant<ApiResponse, Error>> outcomes_;
  mutable std::vector<ApiRequest> sent_;
};

}  // namespace wick
