// The HTTPS transport behind the API client (libcurl, OpenSSL).
//
// Built once per command from the resolved server URL, API token and extra CA
// file. One call of send() is one exchange: it picks the base URL and the
// credentials, sends the request and returns the whole reply. It neither
// retries nor judges the status; ApiClient does both.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/http_transport.h"
#include "api/tls_config.h"
#include "core/error.h"

namespace wick {

// Sent as "user-agent" with every request.
inline constexpr std::string_view kUserAgent = "wickctl/1.0.0-rc.6";

inline constexpr std::string_view kNoServerMessage =
    "no server: run `wickctl login --server URL`, or set WICKCTL_SERVER";
inline constexpr std::string_view kNoTokenMessage =
    "no API token: run `wickctl login`, or set WICKCTL_TOKEN";

class HttpClient final : public HttpTransport {
 public:
  struct Impl;
  explicit HttpClient(std::unique_ptr<Impl> impl);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  std::optional<std::string> transport_base_url() const override;
  Result<ApiResponse> send(ApiRequest request) const override;

  // The server URL with every trailing "/" removed (possibly empty).
  const std::optional<std::string>& server() const;
  const std::optional<std::string>& token() const;
  const std::optional<std::filesystem::path>& ca_cert() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// Builds the client. The CA file is read and parsed here, so an unusable one
// fails before any request. A missing server or token is no error here; a
// request that needs them fails later.
Result<std::shared_ptr<HttpClient>> build_http_client(std::optional<std::string> server,
                                                      std::optional<std::string> token,
                                                      std::optional<std::filesystem::path> ca_cert);

// A URL as shown in messages: without user information, so that
// "https://user:pass@host/x" shows as "https://host/x".
std::string url_for_display(std::string_view url);

// Adds the context "{method} {base_url}{path}" to a failed exchange.
Error context_request_line(Error error, HttpMethod method, std::string_view base_url,
                           std::string_view path);

}  // namespace wick
