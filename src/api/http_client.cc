#include "api/http_client.h"

#include <mutex>

#include "api/https_module.h"
#include "api/shown_target.h"
#include "core/client_version.h"

namespace wick {
namespace {

// Without a CA file nothing needs checking before the first exchange.
class LazyHttpsClient final : public HttpTransport {
 public:
  LazyHttpsClient(std::optional<std::string> server, std::optional<std::string> token)
      : server_(std::move(server)), token_(std::move(token)) {
    if (server_) server_ = without_trailing_slashes(std::move(*server_));
  }

  std::optional<std::string> transport_base_url() const override { return server_; }

  Result<ApiResponse> send(ApiRequest request) const override {
    build();
    if (!built_) return built_.error();
    return (*built_)->send(std::move(request));
  }

  // A client that cannot be built sends nothing: its send() says why.
  Status check_head(const ApiRequest& request) const override {
    build();
    if (!built_) return {};
    return (*built_)->check_head(request);
  }

 private:
  void build() const {
    std::call_once(built_once_, [this] {
      auto module = https_module();
      built_ = module ? (*module)->build_client(server_, token_, std::nullopt)
                      : Result<std::shared_ptr<const HttpTransport>>(module.error());
    });
  }

  std::optional<std::string> server_;
  std::optional<std::string> token_;
  mutable std::once_flag built_once_;
  mutable Result<std::shared_ptr<const HttpTransport>> built_{Error("the HTTPS client was not built")};
};

}  // namespace

Result<std::shared_ptr<const HttpTransport>> build_http_client(std::optional<std::string> server,
                                                               std::optional<std::string> token,
                                                               std::optional<std::filesystem::path> ca_cert) {
  if (ca_cert) {
    WICK_ASSIGN(const HttpsModule* module, https_module());
    return module->build_client(std::move(server), std::move(token), std::move(ca_cert));
  }
  return std::shared_ptr<const HttpTransport>(std::make_shared<LazyHttpsClient>(std::move(server), std::move(token)));
}

std::string user_agent() { return "wickctl/" + std::string(kClientVersion); }

std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string url_for_display(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const auto authority = scheme_end + 3;
  auto authority_end = url.find_first_of("/?#", authority);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  const auto at = url.substr(authority, authority_end - authority).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, authority)) + std::string(url.substr(authority + at + 1));
}

Error context_request_line(Error error, HttpMethod method, std::string_view base_url, std::string_view path) {
  return std::move(error).context(std::string(method_text(method)) + " " +
                                  shown_target(url_for_display(base_url), path));
}

}  // namespace wick
