// The interface the API client sends through: the real HTTPS client, or a
// fake one in tests.
#pragma once

#include <optional>
#include <string>

#include "api/http_message.h"
#include "core/error.h"

namespace wick {

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  // The server URL without trailing "/", nullopt when none is configured.
  virtual std::optional<std::string> transport_base_url() const = 0;

  // One HTTP exchange. Replies of any status come back as an ApiResponse;
  // an error means no complete reply was received. A request whose head,
  // or the CONNECT head that opens its tunnel through a proxy, would pass
  // kRequestHeadLimit (api/request_head.h) fails at once, with nothing
  // sent.
  virtual Result<ApiResponse> send(ApiRequest request) const = 0;

  // The failure send() would give `request` at once for its head: its
  // request line, then "the request head is {n} bytes, longer than ...";
  // success when the head goes whole. By default the head as it goes to
  // the agent URL, or else transport_base_url(), without an API token.
  virtual Status check_head(const ApiRequest& request) const;
};

}  // namespace wick
