#include "commands/agent/enroll/config_url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "core/text.h"

namespace wick {
namespace {

constexpr std::string_view kLogstashTokenPrefix = "wka_";
constexpr std::string_view kEnding = "/pipeline.conf";

Error refused(std::string_view why) { return Error(std::string(why)); }

bool is_host_name_char(char c) { return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool is_host(std::string_view host) {
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) return false;
    in6_addr address{};
    return ::inet_pton(AF_INET6, std::string(host.substr(1, host.size() - 2)).c_str(), &address) == 1;
  }
  return std::ranges::all_of(host, is_host_name_char);
}

// Digits from 1 to 65535; no port at all ("" after no ':') is the
// scheme's own.
bool is_port(std::string_view port) {
  if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, is_ascii_digit)) return false;
  const int number = std::stoi(std::string(port));
  return number >= 1 && number <= 65535;
}

std::optional<std::string_view> scheme_of(std::string_view url) {
  for (std::string_view scheme : {"https", "http"}) {
    if (url.size() > scheme.size() + 3 && equal_ignoring_ascii_case(url.substr(0, scheme.size()), scheme) &&
        url.substr(scheme.size(), 3) == "://") {
      return url.substr(0, scheme.size());
    }
  }
  return std::nullopt;
}

}  // namespace

Result<ConfigUrl> read_config_url(std::string_view url) {
  const std::optional<std::string_view> scheme = scheme_of(url);
  if (!scheme) return refused("that does not begin http:// or https://");
  std::string_view rest = url.substr(scheme->size() + 3);
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  const std::string_view path = rest.substr(authority_end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // The port follows the last ':' after an IPv6 address's closing bracket,
  // or the only ':' of a name.
  const std::size_t bracket = authority.starts_with('[') ? authority.find(']') : 0;
  const std::size_t colon = bracket == std::string_view::npos ? std::string_view::npos : authority.find(':', bracket);
  const std::string_view host = authority.substr(0, colon);
  if (host.empty()) return refused("without a host");
  if (!is_host(host)) return refused("whose host is no name or IPv6 address in brackets");
  if (colon != std::string_view::npos && colon + 1 < authority.size() && !is_port(authority.substr(colon + 1))) {
    return refused("whose port is not one from 1 to 65535");
  }
  return ConfigUrl{*scheme, host, path};
}

std::optional<std::string_view> logstash_token_from_url(std::string_view url) {
  const Result<ConfigUrl> read = read_config_url(url);
  if (!read || !read->path.ends_with(kEnding)) return std::nullopt;
  const std::string_view before = read->path.substr(0, read->path.size() - kEnding.size());
  const std::size_t slash = before.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view token = before.substr(slash + 1);
  if (token.size() <= kLogstashTokenPrefix.size() || !token.starts_with(kLogstashTokenPrefix)) return std::nullopt;
  return token;
}

}  // namespace wick
