// The HTTPS transport behind the API client (libcurl, OpenSSL), in the HTTPS
// module.
//
// One call of send() is one exchange: it picks the base URL and the
// credentials, sends the request and returns the whole reply. It neither
// retries nor judges the status; ApiClient does both. A head past
// kRequestHeadLimit (api/request_head.h) is refused before anything is
// sent; every connection's socket takes a head within it at once.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/http_transport.h"
#include "core/error.h"

namespace wick {

struct ChosenProxy;

class HttpClient final : public HttpTransport {
 public:
  struct Impl;
  explicit HttpClient(std::unique_ptr<Impl> impl);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  std::optional<std::string> transport_base_url() const override;
  Result<ApiResponse> send(ApiRequest request) const override;
  Status check_head(const ApiRequest& request) const override;

  // The server URL with every trailing "/" removed (possibly empty).
  const std::optional<std::string>& server() const;
  const std::optional<std::string>& token() const;
  const std::optional<std::filesystem::path>& ca_cert() const;

 private:
  // The base URL and the API token a request goes with, or why it cannot
  // be sent at all.
  struct Destination {
    std::string base_url;
    std::optional<std::string> token;
  };
  Result<Destination> destination(const ApiRequest& request) const;
  // The size of the head the request is sent with through `chosen`, its
  // proxy (null for none), or its refusal.
  Result<std::size_t> head_fits(const ApiRequest& request, const Destination& to, const ChosenProxy* chosen) const;

  std::unique_ptr<Impl> impl_;
};

// Each exchange, from its start until the whole body has arrived.
inline constexpr std::chrono::milliseconds kRequestTimeout{300'000};

// Builds the client. The CA file is read and parsed here, so an unusable one
// fails before any request. A missing server or token is no error here; a
// request that needs them fails later. Tests give a shorter `timeout`.
Result<std::shared_ptr<HttpClient>> build_https_client(std::optional<std::string> server,
                                                       std::optional<std::string> token,
                                                       std::optional<std::filesystem::path> ca_cert,
                                                       std::chrono::milliseconds timeout = kRequestTimeout);

}  // namespace wick
