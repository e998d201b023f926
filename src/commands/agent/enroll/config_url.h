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
  // A name (percent escapes as written), or an IPv6 address in its
  // brackets with its zone if any.
  std::string_view host;
  // What follows the host and port: the path, with any query and fragment.
  std::string_view path;
};

// `url` read as a URL the agent can fetch from, as curl reads it:
// "http://" or "https://" (any case); user information if any, up to the
// one '@' (a second is written "%40": curl ends the user information at
// the first, other readers at the last); a host, which is a name of ASCII
// letters, digits, '-', '.', '_' and '~', any of them percent-encoded,
// and not dots alone, which names no address, each label (between dots,
// escapes decoded) of at most 63 characters, which is all a name lookup
// takes, or an IPv6 address in
// brackets with a zone if any ("%25" or '%' and 1 to 15 of those
// characters, as RFC 6874 and RFC 4007 write it); a port from 1 to 65535,
// leading zeros allowed, or none. Refused with the reason, as it follows
// "a URL": "that does not begin http:// or https://", "whose user
// information holds a second '@'", "without a host", "whose host is no
// name or IPv6 address in brackets", "whose host is dots alone, which
// names no address", "whose host has a label longer than 63 characters,
// which no name lookup takes", "whose port is not one from 1 to 65535". Views into
// `url`.
Result<ConfigUrl> read_config_url(std::string_view url);

// The agent token of a config URL that read_config_url accepts and whose
// path, its "." and ".." segments resolved as curl resolves them before it
// sends the request, ends "/{token}/pipeline.conf", the token being the
// agent token prefix and more. A path with a query or a fragment is taken
// as written, with them: a query or a fragment after "/pipeline.conf"
// gives no token (the agent's request carries what the probe of `--reuse`
// would not), one before it gives a token holding '?' or '#'.
std::optional<std::string> logstash_token_from_url(std::string_view url);

}  // namespace wick
