#include "api/plain_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace wick {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool is_loopback_ipv4(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

// `host` as it stands in the URL: a name, a dotted IPv4 address or an IPv6
// address in brackets.
bool is_loopback_host(std::string_view host) {
  if (equals_ignoring_case(host, "localhost") || equals_ignoring_case(host, "localhost.")) return true;
  const std::string text(host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return is_loopback_ipv4(v4);
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  if (!IN6_IS_ADDR_V4MAPPED(&v6)) return false;
  in_addr mapped{};
  std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&mapped.s_addr));
  return is_loopback_ipv4(mapped);
}

// The host of the URL's authority: no user information, no port.
std::string_view url_host(std::string_view rest) {
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

std::optional<std::string> plain_http_host(std::string_view server) {
  constexpr std::string_view kScheme = "http://";
  if (server.size() < kScheme.size() || !equals_ignoring_case(server.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  const std::string_view host = url_host(server.substr(kScheme.size()));
  if (host.empty() || is_loopback_host(host)) return std::nullopt;
  return std::string(host);
}

std::string plain_http_warning(std::string_view host) {
  return "sending the token over plain HTTP to " + std::string(host);
}

}  // namespace wick
