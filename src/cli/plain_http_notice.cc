/*
 * Looks at the client's base URL once, when wrapping is asked for, and puts a decorator around the
 * client only if that URL yields a plain HTTP host. The decorator shares ownership of the client
 * and forwards each call to it. The warning text is built up front and waits there until a send
 * needs it.
 */
#include "cli/plain_http_notice.h"

#include <mutex>

#include "api/plain_http.h"
#include "output/print.h"

namespace wick {
namespace {

class PlainHttpNotice final : public HttpTransport {
 public:
  PlainHttpNotice(std::shared_ptr<const HttpTransport> client, ByteWriter& stderr, std::string warning)
      : client_(std::move(client)), stderr_(stderr), warning_(std::move(warning)) {}

  std::optional<std::string> transport_base_url() const override { return client_->transport_base_url(); }

  Result<ApiResponse> send(ApiRequest request) const override {
    // Agent requests go to the agent listener without the API token; the
    // command warns about that URL itself.
    if (!request.agent) std::call_once(warned_, [this] { print_stderr_line(stderr_, warning_); });
    return client_->send(std::move(request));
  }

  Status check_head(const ApiRequest& request) const override { return client_->check_head(request); }

 private:
  std::shared_ptr<const HttpTransport> client_;
  ByteWriter& stderr_;
  std::string warning_;
  // Mutable because send is const. With call_once, concurrent first sends wait until the line is
  // written, so no token-carrying request overtakes the warning.
  mutable std::once_flag warned_;
};

}  // namespace

std::shared_ptr<const HttpTransport> with_plain_http_notice(std::shared_ptr<const HttpTransport> client,
                                                            ByteWriter& stderr) {
  const std::optional<std::string> server = client->transport_base_url();
  const std::optional<std::string> host = server ? plain_http_host(*server) : std::nullopt;
  if (!host) return client;
  return std::make_shared<PlainHttpNotice>(std::move(client), stderr, plain_http_warning(*host));
}

}  // namespace wick
