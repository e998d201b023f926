/*
 * Counts the bytes of a request's head without building it, so that one too long can be refused
 * before it is sent. A URL is split into views of its parts, each header is sized from its name
 * and the length of its value, and the sizes are summed. What a proxy adds is counted apart and
 * handed to the request's count as a number, while a tunnel's CONNECT head has a count of its own.
 * The views in UrlParts point into the caller's URL, which must outlive them. Where the exact
 * length is unknown the count leans high.
 */
#include "api/request_head.h"

#include <algorithm>
#include <optional>
#include <string>

#include "api/http_client.h"
#include "core/text.h"

namespace wick {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The parts of a URL the head carries.
struct UrlParts {
  // Empty when the URL has no "://", which makes the comparisons with "http" and "https" fail.
  std::string_view scheme;
  std::optional<std::string_view> user_info;  // before the last '@', without it
  std::string_view host;                      // with its port
  std::string_view rest;                      // the path and what follows it
};

// The authority and what follows it; `parts.scheme` stays as it is.
UrlParts after_scheme(UrlParts parts, std::string_view after) {
  // The min turns "not found" into the full length, so a URL that ends with its authority gets an
  // empty rest.
  const std::size_t authority_end = std::min(after.find_first_of("/?#"), after.size());
  std::string_view authority = after.substr(0, authority_end);
  parts.rest = after.substr(authority_end);
  // The last '@' divides, so one within a password stays there: "u:p@ss@h" gives the user
  // information "u:p@ss" and the host "h".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    parts.user_info = authority.substr(0, at);
    authority.remove_prefix(at + 1);
  }
  parts.host = authority;
  return parts;
}

UrlParts url_parts(std::string_view url) {
  UrlParts parts;
  const std::size_t scheme_end = url.find("://");
  // Without a scheme the whole text is taken as the path and the host stays empty; proxy_parts
  // goes round this for proxies.
  if (scheme_end == std::string_view::npos) {
    parts.rest = url;
    return parts;
  }
  parts.scheme = url.substr(0, scheme_end);
  return after_scheme(parts, url.substr(scheme_end + 3));
}

bool is_ascii(std::string_view text) {
  // The cast matters where char is signed: a byte from 0x80 up would be negative there and pass as
  // ASCII.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The Host header's value: the host, and its port unless the scheme's own.
std::size_t host_bytes(const UrlParts& url) {
  std::string_view host = url.host;
  // The search for the port's colon starts at the ']' of an IPv6 address, past the colons within
  // it. For "[::1]:443" under https the bracket is at 4 and the colon at 5, so the port is dropped
  // and 5 bytes are counted. A bracket that is never closed gives no port.
  const std::size_t bracket = host.starts_with('[') ? host.find(']') : 0;
  const std::size_t colon = bracket == std::string_view::npos ? std::string_view::npos : host.find(':', bracket);
  if (colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    const bool default_port = port.empty() || (equal_ignoring_ascii_case(url.scheme, "https") && port == "443") ||
                              (equal_ignoring_ascii_case(url.scheme, "http") && port == "80");
    if (default_port) host = host.substr(0, colon);
  }
  return is_ascii(host) ? host.size() : 8 * host.size();
}

// Bytes outside ASCII, and blanks, may go percent-encoded: three each.
std::size_t target_bytes(std::string_view target) {
  if (target.empty()) return 1;  // "/"
  std::size_t bytes = 0;
  for (char c : target) bytes += static_cast<unsigned char>(c) >= 0x80 || c == ' ' ? 3 : 1;
  return bytes;
}

// A basic authorization header's value for `user_info` ("user:password",
// counted as written: no shorter than decoded). A user without a password
// goes as "user:", and so does an empty user information.
std::size_t basic_credentials_bytes(std::string_view user_info) {
  // The colon is added when the text has none, so "user" counts as 5 bytes.
  const std::size_t plain = user_info.size() + (user_info.find(':') == std::string_view::npos ? 1 : 0);
  // Base64 writes 4 characters for each 3 bytes begun, so the division must round up before the
  // multiplication: 5 bytes give (5 + 2) / 3 = 2 groups, 8 characters, and 14 with "Basic ".
  return std::string_view("Basic ").size() + (plain + 2) / 3 * 4;
}

// The parts of a proxy URL, which may be written without its scheme.
UrlParts proxy_parts(std::string_view proxy) {
  // url_parts would take "user:pw@proxy:3128" for a path and miss its credentials, so a proxy
  // without a scheme is split from its authority on.
  return proxy.find("://") == std::string_view::npos ? after_scheme(UrlParts{}, proxy) : url_parts(proxy);
}

std::size_t header_bytes(std::string_view name, std::size_t value_bytes) {
  return name.size() + 2 + value_bytes + kLineEnd.size();
}

// The basic "Proxy-Authorization" header of a proxy's user information.
std::size_t proxy_credentials_bytes(std::string_view proxy) {
  const UrlParts parts = proxy_parts(proxy);
  return parts.user_info ? header_bytes("Proxy-Authorization", basic_credentials_bytes(*parts.user_info)) : 0;
}

}  // namespace

std::size_t request_head_size(const ApiRequest& request, std::string_view base_url,
                              std::optional<std::string_view> api_token, std::size_t proxy_bytes) {
  const UrlParts url = url_parts(base_url);
  // Joined before counting, so that the single "/" of an empty target is counted only when the
  // base URL's rest and the request's path are both empty.
  const std::string target = std::string(url.rest) + request.path;
  std::size_t size = method_text(request.method).size() + 1 + target_bytes(target) +
                     std::string_view(" HTTP/1.1").size() + kLineEnd.size();
  size += header_bytes("Host", host_bytes(url));
  size += header_bytes("User-Agent", user_agent().size());
  size += header_bytes("Accept", std::string_view("*/*").size());
  if (url.user_info) size += header_bytes("Authorization", basic_credentials_bytes(*url.user_info));
  if (api_token) size += header_bytes("authorization", std::string_view("Bearer ").size() + api_token->size());
  for (const auto& [name, value] : request.headers) {
    // A value of blanks alone goes as "name:", without them.
    const bool blank = value.find_first_not_of(" \t") == std::string::npos;
    size += blank ? name.size() + 1 + kLineEnd.size() : header_bytes(name, value.size());
  }
  // A POST, PUT or PATCH without a body still counts a "Content-Length: 0", while other methods
  // count the header only with a body.
  if (request.body || request.method == HttpMethod::Post || request.method == HttpMethod::Put ||
      request.method == HttpMethod::Patch) {
    // The value's size is its number of digits: a body of 1234 bytes adds 14 + 2 + 4 + 2 = 22.
    size += header_bytes("Content-Length", std::to_string(request.body ? request.body->size() : 0).size());
  }
  // The last line end is the blank line that closes the head.
  return size + kLineEnd.size() + proxy_bytes;
}

namespace {

Status check_head_size(std::string_view head, std::size_t size) {
  // The limit itself still passes; one byte more is refused.
  if (size <= kRequestHeadLimit) return {};
  return Error(std::string(head) + " is " + std::to_string(size) + " bytes, longer than the " +
               std::to_string(kRequestHeadLimit) + " bytes the HTTP library sends whole");
}

}  // namespace

Status check_request_head_size(std::size_t size) { return check_head_size("the request head", size); }

Status check_connect_head_size(std::size_t size) { return check_head_size("the proxy's CONNECT head", size); }

Result<std::size_t> check_request_head(const ApiRequest& request, std::string_view base_url,
                                       std::optional<std::string_view> api_token, std::size_t proxy_bytes) {
  const std::size_t size = request_head_size(request, base_url, api_token, proxy_bytes);
  if (Status fits = check_request_head_size(size); !fits) {
    return context_request_line(std::move(fits).error(), request.method, base_url, path_as_shown(request));
  }
  return size;
}

std::size_t proxy_head_bytes(std::string_view url, std::string_view proxy) {
  const UrlParts target = url_parts(url);
  if (proxy.empty() || !equal_ignoring_ascii_case(target.scheme, "http")) return 0;
  std::size_t bytes = target.scheme.size() + 3 + host_bytes(target);
  bytes += header_bytes("Proxy-Connection", std::string_view("Keep-Alive").size());
  return bytes + proxy_credentials_bytes(proxy);
}

std::size_t connect_head_size(std::string_view url, std::string_view proxy) {
  const UrlParts target = url_parts(url);
  if (proxy.empty() || !equal_ignoring_ascii_case(target.scheme, "https")) return 0;
  const std::string_view proxy_scheme = proxy.substr(0, proxy.find("://"));
  // Five letters are compared so that "socks4", "socks5" and "socks5h" all match.
  if (proxy_scheme.size() >= 5 && equal_ignoring_ascii_case(proxy_scheme.substr(0, 5), "socks")) return 0;
  // The host with its port, the scheme's own written out too.
  const bool has_port =
      target.host.find(':', target.host.starts_with('[') ? target.host.find(']') : 0) != std::string_view::npos;
  // Unlike host_bytes this keeps a default port and adds a missing one: "h" and "h:443" both count
  // 5 bytes. The sum goes in twice, for the request line and for the Host header.
  const std::size_t authority = (is_ascii(target.host) ? target.host.size() : 8 * target.host.size()) +
                                (has_port ? 0 : std::string_view(":443").size());
  std::size_t size =
      std::string_view("CONNECT ").size() + authority + std::string_view(" HTTP/1.1").size() + kLineEnd.size();
  size += header_bytes("Host", authority);
  size += header_bytes("User-Agent", user_agent().size());
  size += header_bytes("Proxy-Connection", std::string_view("Keep-Alive").size());
  return size + proxy_credentials_bytes(proxy) + kLineEnd.size();
}

}  // namespace wick
