// The host and path of a recorded page's URL, parsed as browsers parse
// URLs (the WHATWG URL standard, without a base URL): scheme and host
// lower-cased, international domains in punycode, IPv4 numbers normalized,
// IPv6 addresses compressed in brackets ("[::1]"), dot segments resolved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

struct PageUrl {
  std::optional<std::string> host;  // absent for URLs without one (about:blank)
  std::string path;                 // percent-encoded; "/" at least for http(s)
};

// nullopt when `text` is not an absolute URL. Query and fragment are read
// past but not kept.
std::optional<PageUrl> parse_page_url(std::string_view text);

}  // namespace wick
