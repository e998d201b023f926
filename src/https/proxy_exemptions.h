// The hosts a list of proxy exemptions (the no_proxy variable) sends
// direct, read as libcurl 7.88, the library that sends the requests, reads
// it: the client decides once, for the proxy it hands the library, for the
// head it counts and for a proxy it must refuse, so that a request goes
// where curl would send it with the same environment.
#pragma once

#include <string_view>

namespace wick {

// Whether `exemptions` sends a request for `host` past the proxy. `host`
// is a URL's host as the library names it: decoded, an IPv4 address in its
// dotted form, an IPv6 address without its brackets or zone.
//
// The list is "*" alone (every host), or patterns separated by commas and
// blanks. A pattern for a host name matches that name and the names below
// it ("example.com" and ".example.com" match "example.com" and
// "a.example.com", not "aexample.com"), letters compared without case and
// one trailing dot ignored on either side. For a host that is an IPv4
// address, a pattern is an address with an optional prefix length
// ("10.0.0.0/8"). A port in a pattern makes it match nothing, and so does
// "*" among other patterns; IPv6 addresses are compared as names are, by
// their text.
bool proxy_exempts(std::string_view exemptions, std::string_view host);

}  // namespace wick
