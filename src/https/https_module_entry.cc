// The entry of wickctl-https.so: the table of what the module offers.
#include "api/https_module.h"
#include "https/agent_port_url.h"
#include "https/https_client.h"

namespace wick {
namespace {

// Lets the table hold a builder that yields the transport interface: the client is built as a
// shared HttpClient, then its ownership moves into a pointer through which callers reach it as
// const.
Result<std::shared_ptr<const HttpTransport>> build_client(std::optional<std::string> server,
                                                          std::optional<std::string> token,
                                                          std::optional<std::filesystem::path> ca_cert) {
  WICK_ASSIGN(std::shared_ptr<HttpClient> client,
              build_https_client(std::move(server), std::move(token), std::move(ca_cert)));
  return std::shared_ptr<const HttpTransport>(std::move(client));
}

constexpr HttpsModule kHttpsModule{build_client, agent_port_url};

}  // namespace
}  // namespace wick

// C linkage keeps the symbol's name unmangled, and default visibility exports it even from a build
// that hides symbols.
extern "C" __attribute__((visibility("default"))) const wick::HttpsModule* wick_https_module() {
  return &wick::kHttpsModule;
}
