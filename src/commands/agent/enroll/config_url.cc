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

int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// `text` with its percent escapes decoded; nothing when one is cut short or
// not hexadecimal.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    if (!is_ascii_hex_digit(text[i + 1]) || !is_ascii_hex_digit(text[i + 2])) return std::nullopt;
    decoded += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
    i += 2;
  }
  return decoded;
}

// An IPv6 address, then a zone if any: "%25" (a '%' percent-encoded, as
// RFC 6874 has it) or a bare '%', and 1 to 15 name characters, the most
// curl keeps.
bool is_ipv6_with_zone(std::string_view inside) {
  const std::size_t percent = inside.find('%');
  if (percent != std::string_view::npos) {
    std::string_view zone = inside.substr(percent + 1);
    if (zone.starts_with("25") && zone.size() > 2) zone.remove_prefix(2);
    if (zone.empty() || zone.size() > 15 || !std::ranges::all_of(zone, is_host_name_char)) return false;
  }
  in6_addr address{};
  return ::inet_pton(AF_INET6, std::string(inside.substr(0, percent)).c_str(), &address) == 1;
}

enum class Host { kName, kDots, kLongLabel, kNone };

// The longest label of a name a lookup takes (RFC 1035).
constexpr std::size_t kLongestLabel = 63;

Host host_kind(std::string_view host) {
  if (host.starts_with('[')) {
    return host.ends_with(']') && is_ipv6_with_zone(host.substr(1, host.size() - 2)) ? Host::kName : Host::kNone;
  }
  const std::optional<std::string> name = percent_decoded(host);
  if (!name || name->empty() || !std::ranges::all_of(*name, is_host_name_char)) return Host::kNone;
  if (std::ranges::all_of(*name, [](char c) { return c == '.'; })) return Host::kDots;
  for (std::string_view label : split_text(*name, '.')) {
    if (label.size() > kLongestLabel) return Host::kLongLabel;
  }
  return Host::kName;
}

// `path` with its "." and ".." segments resolved as curl resolves them
// before it sends a request (RFC 3986, 5.2.4): an escaped dot ("%2e") is
// no dot, and ".." at the root stays there.
std::string without_dot_segments(std::string_view path) {
  std::string out;
  const auto drop_last_segment = [&out] {
    const std::size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./")) {
      path.remove_prefix(2);
    } else if (path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../")) {
      path.remove_prefix(3);
      drop_last_segment();
    } else if (path == "/..") {
      path = "/";
      drop_last_segment();
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      const std::size_t end = std::min(path.find('/', 1), path.size());
      out += path.substr(0, end);
      path.remove_prefix(end);
    }
  }
  return out;
}

// Digits from 1 to 65535, leading zeros allowed; no port at all ("" after
// no ':') is the scheme's own.
bool is_port(std::string_view port) {
  if (port.empty() || !std::ranges::all_of(port, is_ascii_digit)) return false;
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  if (port.size() > 5) return false;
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
  if (const std::size_t at = authority.find('@'); at != std::string_view::npos) {
    if (authority.find('@', at + 1) != std::string_view::npos)
      return refused("whose user information holds a second '@'");
    authority.remove_prefix(at + 1);
  }
  // The port follows the last ':' after an IPv6 address's closing bracket,
  // or the only ':' of a name.
  const std::size_t bracket = authority.starts_with('[') ? authority.find(']') : 0;
  const std::size_t colon = bracket == std::string_view::npos ? std::string_view::npos : authority.find(':', bracket);
  const std::string_view host = authority.substr(0, colon);
  if (host.empty()) return refused("without a host");
  switch (host_kind(host)) {
    case Host::kNone:
      return refused("whose host is no name or IPv6 address in brackets");
    case Host::kDots:
      return refused("whose host is dots alone, which names no address");
    case Host::kLongLabel:
      return refused("whose host has a label longer than 63 characters, which no name lookup takes");
    case Host::kName:
      break;
  }
  if (colon != std::string_view::npos && colon + 1 < authority.size() && !is_port(authority.substr(colon + 1))) {
    return refused("whose port is not one from 1 to 65535");
  }
  return ConfigUrl{*scheme, host, path};
}

std::optional<std::string> logstash_token_from_url(std::string_view url) {
  const Result<ConfigUrl> read = read_config_url(url);
  if (!read) return std::nullopt;
  // A path with a query or a fragment is taken as written: one that ends
  // in the ending holds a '?' or '#' in its token, which the credential
  // check names.
  const bool query = read->path.find_first_of("?#") != std::string_view::npos;
  const std::string path = query ? std::string(read->path) : without_dot_segments(read->path);
  if (!path.ends_with(kEnding)) return std::nullopt;
  const std::string_view before = std::string_view(path).substr(0, path.size() - kEnding.size());
  const std::size_t slash = before.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view token = before.substr(slash + 1);
  if (token.size() <= kLogstashTokenPrefix.size() || !token.starts_with(kLogstashTokenPrefix)) return std::nullopt;
  return std::string(token);
}

}  // namespace wick
