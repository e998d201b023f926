// A server reached over plain HTTP: the API token crosses the network in
// clear. Loopback servers (a local stub, a tunnel) need plain HTTP and are
// safe; any other host earns a warning.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

// The host of an "http://" server URL when it is not a loopback address
// (localhost, 127.0.0.0/8, ::1 and its IPv4-mapped forms); nullopt for
// "https://", for a loopback host and for a URL without a host.
std::optional<std::string> plain_http_host(std::string_view server);

// "sending the token over plain HTTP to {host}".
std::string plain_http_warning(std::string_view host);

}  // namespace wick
