#include "api/http_transport.h"

#include "api/http_client.h"
#include "api/request_head.h"

namespace wick {

Status HttpTransport::check_head(const ApiRequest& request) const {
  const std::optional<std::string> base =
      request.agent && request.agent->url ? request.agent->url : transport_base_url();
  if (!base) return {};
  WICK_TRY(check_request_head(request, without_trailing_slashes(*base), std::nullopt));
  return {};
}

}  // namespace wick
