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
  // an error means no complete reply was received.
  virtual Result<ApiResponse> send(ApiRequest request) const = 0;
};

}  // namespace wick
