#include "cli/login_check.h"

#include "api/api_client.h"
#include "api/api_error.h"
#include "api/http_client.h"
#include "core/json.h"

namespace wick {

Result<Json> check_login(const std::string& server, const std::string& token,
                         const std::optional<std::filesystem::path>& ca_cert) {
  WICK_ASSIGN(auto client, build_http_client(server, token, ca_cert));
  auto me = ApiClient(std::move(client)).call(get_request("/api/v1/me"), ValueRead{});
  if (me) return me;
  std::string cause = me.error().to_string();
  std::string shown = url_for_display(server);
  if (cause.find("certificate") != std::string::npos || cause.find("UnknownIssuer") != std::string::npos) {
    return Error("cannot reach " + shown + " over TLS: " + cause +
                 "\nIf the server uses a private CA, pass it with --ca-cert FILE (or WICKCTL_CA_CERT).");
  }
  // Only a reply is the server's verdict on the token; no reply at all
  // (no connection, a timeout) is a server not reached.
  if (!me.error().cause<ApiError>()) return Error("cannot reach " + shown + ": " + cause);
  return Error(shown + " did not accept the token: " + cause);
}

}  // namespace wick
