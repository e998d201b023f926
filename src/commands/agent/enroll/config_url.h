// The config URL of an enrolled Logstash, from which the agent fetches its
// pipeline with its token as a segment of the path, and from which
// `agent enroll --reuse` takes that token for its probe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

struct ConfigUrl {
  // "http" or "https", as written (any case).
  std::string_view scheme;
  // A name, or an IPv6 address in its brackets.
  std::string_view host;
  // What follows the host and port: the path, with any query.
  std::string_view path;
};

// `url` read as a URL the agent can fetch from: "http://" or "https://"
// (any case), user information if any, a host (a name of ASCII letters,
// digits, '-', '.', '_' and '~', or an IPv6 address in brackets), a port
// from 1 to 65535 or none. Refused with the reason, as it follows "a URL":
// "that does not begin http:// or https://", "without a host", "whose
// host is no name or IPv6 address in brackets", "whose port is not one
// from 1 to 65535". Views into `url`.
Result<ConfigUrl> read_config_url(std::string_view url);

// The agent token of a config URL that read_config_url accepts and whose
// path ends "/{token}/pipeline.conf", the token being the agent token
// prefix and more; a view into `url`.
std::optional<std::string_view> logstash_token_from_url(std::string_view url);

}  // namespace wick
