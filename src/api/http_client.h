// The HTTPS transport behind the API client, built once per command from the
// resolved server URL, API token and extra CA file. The transport itself
// (libcurl, OpenSSL) is in the HTTPS module (api/https_module.h).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/http_transport.h"
#include "core/error.h"

namespace wick {

// Sent as "user-agent" with every request: "wickctl/{client version}".
std::string user_agent();

inline constexpr std::string_view kNoServerMessage =
    "no server: run `wickctl login --server URL`, or set WICKCTL_SERVER";
inline constexpr std::string_view kNoTokenMessage = "no API token: run `wickctl login`, or set WICKCTL_TOKEN";

// The client of a command. Without a CA file it loads the HTTPS module and
// builds the real client on its first exchange, so a command that sends
// nothing never loads the module (the server URL is known without it); a
// module that cannot be loaded fails that exchange. With a CA file the
// client is built here: the file is read and parsed before any command
// runs, and an unusable one stops every command. A missing server or token
// fails only a request that needs them.
Result<std::shared_ptr<const HttpTransport>> build_http_client(std::optional<std::string> server,
                                                               std::optional<std::string> token,
                                                               std::optional<std::filesystem::path> ca_cert);

// The text without its trailing '/' characters.
std::string without_trailing_slashes(std::string text);

// A URL as shown in messages: without user information, so that
// "https://user:pass@host/x" shows as "https://host/x".
std::string url_for_display(std::string_view url);

// Adds the context "{method} {base_url}{path}" to a failed exchange, the
// URL bounded as shown_target bounds it (api/shown_target.h).
Error context_request_line(Error error, HttpMethod method, std::string_view base_url, std::string_view path);

}  // namespace wick
