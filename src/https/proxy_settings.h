// The proxies of the HTTPS client, read from the environment once, when the
// client is built, and checked there with the HTTP library's own URL parser:
// a proxy the library cannot use fails each exchange that would go through
// it, at once and without its user information, where the library would
// quote the whole URL, password and all, and fail only after connecting
// had been tried.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

// What a proxy variable is for.
enum class ProxyUse {
  HttpUrls,    // "http://" URLs
  HttpsUrls,   // "https://" URLs
  AnyUrl,      // both, where the scheme's own variable is unset
  Exemptions,  // hosts that go direct, not a URL
};

struct ProxyVariable {
  const char* name;
  ProxyUse use;
};

// Every variable the client reads, in the order libcurl prefers them for
// one use: lower case first, and http_proxy in lower case only (a web
// server may set HTTP_PROXY from a request's "Proxy" header). The client
// reads them as libcurl would and hands it the proxy of each exchange, or
// none, so that libcurl reads none of them itself.
std::span<const ProxyVariable> proxy_variables();

// A proxy of the environment.
struct ChosenProxy {
  std::string url;       // as the variable holds it
  const char* variable;  // its name
  // Why the HTTP library cannot use it; empty when it can.
  std::string fault;
};

class ProxySettings {
 public:
  // Reads every variable of proxy_variables(); an empty value counts as
  // unset.
  static ProxySettings from_environment();

  // The proxy of a request for `url`: none where the exemptions name the
  // URL's host or the library cannot read the URL; else the proxy of its
  // scheme, else the one for any URL; null for none.
  const ChosenProxy* proxy_for(std::string_view url) const;

 private:
  std::optional<ChosenProxy> http_;
  std::optional<ChosenProxy> https_;
  std::optional<ChosenProxy> any_;
  std::string exemptions_;
};

// A proxy URL as messages show it: without whatever stands between its
// scheme and its last "@", so that no user information shows, however the
// URL is malformed.
std::string proxy_for_display(std::string_view proxy);

// The user information of a proxy URL: what stands between its scheme and
// its last '@' (empty for "http://@host"); nullopt where it has no '@'.
std::optional<std::string_view> proxy_user_information(std::string_view proxy);

// "{variable} names a proxy the HTTP library cannot use, {shown URL}: {fault}".
std::string unusable_proxy_message(const ChosenProxy& proxy);

}  // namespace wick
