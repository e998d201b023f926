// The HTTP messages the API client exchanges: requests to the server's JSON
// API or to the agent listener, and replies, whatever their status, with
// their headers and the reading of their bodies as JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// How much of a reply the client holds in memory. Bodies are refused while
// they arrive, once they pass the limit of their request (ReplyTooLarge), so
// that a broken or hostile server cannot make the client take all memory.
//
// A JSON reply: far above any real page or object.
inline constexpr std::uint64_t kJsonReplyLimit = std::uint64_t{64} << 20;
// A download (a revision archive, a diagnostics bundle, a plug-in module,
// journey evidence).
inline constexpr std::uint64_t kDownloadReplyLimit = std::uint64_t{256} << 20;

enum class HttpMethod { Get, Post, Put, Patch, Delete };

// The method's wire text: "GET", "POST", "PUT", "PATCH", "DELETE".
std::string_view method_text(HttpMethod method);

// Header lists as the API client sees them: ordered (name, value) text
// pairs in which a name may occur more than once.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The value of the first header whose name equals `name` with ASCII letters
// compared without case (other bytes exactly); nullopt when there is none.
std::optional<std::string> find_header(const HeaderList& headers, std::string_view name);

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
  // The path as messages show it, where `path` holds a secret (an agent
  // token as a segment): "/agent/v1/logstash/<token>/pipeline.conf".
  // Without it messages show `path`.
  std::optional<std::string> shown_path;
  // Set for agent requests, which never carry the API token.
  std::optional<AgentEndpoint> agent;
  // The reply body is refused once it passes this many bytes.
  std::uint64_t reply_limit = kJsonReplyLimit;
};

// One reply, whatever its status.
struct ApiResponse {
  std::uint16_t status = 0;
  // One pair per header value, names in lower case, in the order received.
  // A value holding a byte outside printable ASCII and tab is kept as "".
  HeaderList headers;
  std::string body;
};

// The path of `request` as messages show it: its shown_path, else its path.
std::string_view path_as_shown(const ApiRequest& request);

// Status 200 to 299.
bool is_success_status(const ApiResponse& response);

// The body as one JSON document, or else a JSON string of its text (invalid
// UTF-8 as U+FFFD). An empty body does not parse and gives "".
Json json_or_text(std::string_view body);

// The reading of 2xx bodies: as json_or_text, but an empty body gives null,
// and JSON nested past the reader's bound is refused with the reader's error
// ("parse error at line 1, column 128: nesting deeper than 127 levels"):
// that is no text the server meant.
Result<Json> json_of_body(std::string_view body);

}  // namespace wick
