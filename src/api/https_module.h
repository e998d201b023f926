// The HTTPS stack — libcurl and OpenSSL, with the two dozen libraries libcurl
// brings — lives in the module wickctl-https.so beside the program. It is
// loaded when a command first needs it, so that commands that talk to no
// server start without it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/http_transport.h"
#include "core/error.h"

namespace wick {

// What the module offers. Program and module are built together from the
// same sources, so the table passes this program's own types.
struct HttpsModule {
  // The HTTPS client: see build_http_client. The CA file is read and
  // parsed here.
  Result<std::shared_ptr<const HttpTransport>> (*build_client)(std::optional<std::string> server,
                                                               std::optional<std::string> token,
                                                               std::optional<std::filesystem::path> ca_cert);
  // The URL with port 8444 in place of an explicit 8443, written out by the
  // URL parser of the HTTP library; empty when the text is not such a URL.
  std::string (*agent_port_url)(const std::string& url);
};

inline constexpr const char* kHttpsModuleFile = "wickctl-https.so";
inline constexpr const char* kHttpsModuleEntry = "wick_https_module";

// The module's table, loaded on the first call. Error:
// "the HTTPS client is not available: cannot load {path}: {reason}".
Result<const HttpsModule*> https_module();

}  // namespace wick
