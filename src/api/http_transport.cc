#include "api/http_transport.h"

#include "api/http_client.h"
#include "api/request_head.h"

namespace wick {

Status HttpTransport::check_head(const ApiRequest& request) const {
  const std::optional<std::string> base =
      request.agent && request.agent->url ? request.agent->url : transport_base_url();
  if (!base) return {};
  const std::string base_url = without_trailing_slashes(*base);
  if (Status fits = check_request_head_size(request_head_size(request, base_url, std::nullopt)); !fits) {
    return context_request_line(std::move(fits).error(), request.method, base_url, path_as_shown(request));
  }
  return {};
}

}  // namespace wick
