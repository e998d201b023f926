// One request to the server's JSON API or to the agent listener.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/header_list.h"
#include "api/reply_limit.h"

namespace wick {

enum class HttpMethod { Get, Post, Put, Patch, Delete };

// The method's wire text: "GET", "POST", "PUT", "PATCH", "DELETE".
std::string_view method_text(HttpMethod method);

// A certificate chain and its private key, both PEM files, offered for
// mutual TLS. The two always come together.
struct ClientCertPaths {
  std::filesystem::path cert;
  std::filesystem::path key;
};

// Where an agent request goes. Without `url` the server URL serves.
struct AgentEndpoint {
  std::optional<std::string> url;
  std::optional<ClientCertPaths> client_cert;
};

struct ApiRequest {
  ApiRequest(HttpMethod method, std::string path) : method(method), path(std::move(path)) {}

  HttpMethod method;
  // Appended to the base URL unchanged: begins with "/", may hold a query.
  // Variable parts are encoded by the caller (encode_path_segment).
  std::string path;
  HeaderList headers;
  std::optional<std::string> body;
  // Set for agent requests, which never carry the API token.
  std::optional<AgentEndpoint> agent;
  // The reply body is refused once it passes this many bytes.
  std::uint64_t reply_limit = kJsonReplyLimit;
};

}  // namespace wick
