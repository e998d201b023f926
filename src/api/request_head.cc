#include "api/request_head.h"

#include <algorithm>
#include <string>

#include "api/http_client.h"
#include "core/text.h"

namespace wick {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The parts of a URL the head carries.
struct UrlParts {
  std::string_view scheme;
  std::string_view user_info;  // before '@', without it
  std::string_view host;       // with its port
  std::string_view rest;       // the path and what follows it
};

UrlParts url_parts(std::string_view url) {
  UrlParts parts;
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    parts.rest = url;
    return parts;
  }
  parts.scheme = url.substr(0, scheme_end);
  std::string_view after = url.substr(scheme_end + 3);
  const std::size_t authority_end = std::min(after.find_first_of("/?#"), after.size());
  std::string_view authority = after.substr(0, authority_end);
  parts.rest = after.substr(authority_end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    parts.user_info = authority.substr(0, at);
    authority.remove_prefix(at + 1);
  }
  parts.host = authority;
  return parts;
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The Host header's value: the host, and its port unless the scheme's own.
std::size_t host_bytes(const UrlParts& url) {
  std::string_view host = url.host;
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
// counted as written: no shorter than decoded).
std::size_t basic_credentials_bytes(std::string_view user_info) {
  return std::string_view("Basic ").size() + (user_info.size() + 2) / 3 * 4;
}

std::size_t header_bytes(std::string_view name, std::size_t value_bytes) {
  return name.size() + 2 + value_bytes + kLineEnd.size();
}

}  // namespace

std::size_t request_head_size(const ApiRequest& request, std::string_view base_url,
                              std::optional<std::string_view> api_token, std::size_t proxy_bytes) {
  const UrlParts url = url_parts(base_url);
  const std::string target = std::string(url.rest) + request.path;
  std::size_t size = method_text(request.method).size() + 1 + target_bytes(target) +
                     std::string_view(" HTTP/1.1").size() + kLineEnd.size();
  size += header_bytes("Host", host_bytes(url));
  size += header_bytes("User-Agent", user_agent().size());
  size += header_bytes("Accept", std::string_view("*/*").size());
  if (!url.user_info.empty()) size += header_bytes("Authorization", basic_credentials_bytes(url.user_info));
  if (api_token) size += header_bytes("authorization", std::string_view("Bearer ").size() + api_token->size());
  for (const auto& [name, value] : request.headers) {
    // A value of blanks alone goes as "name:", without them.
    const bool blank = value.find_first_not_of(" \t") == std::string::npos;
    size += blank ? name.size() + 1 + kLineEnd.size() : header_bytes(name, value.size());
  }
  if (request.body || request.method == HttpMethod::Post || request.method == HttpMethod::Put ||
      request.method == HttpMethod::Patch) {
    size += header_bytes("Content-Length", std::to_string(request.body ? request.body->size() : 0).size());
  }
  return size + kLineEnd.size() + proxy_bytes;
}

Status check_request_head_size(std::size_t size) {
  if (size <= kRequestHeadLimit) return {};
  return Error("the request head is " + std::to_string(size) + " bytes, longer than the " +
               std::to_string(kRequestHeadLimit) + " bytes the HTTP library sends whole");
}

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
  // A proxy may be written without its scheme.
  std::string_view authority = proxy.substr(proxy.find("://") == std::string_view::npos ? 0 : proxy.find("://") + 3);
  authority = authority.substr(0, authority.find('/'));
  const std::size_t at = authority.rfind('@');
  const std::string_view user_info = at == std::string_view::npos ? std::string_view() : authority.substr(0, at);
  if (!user_info.empty()) bytes += header_bytes("Proxy-Authorization", basic_credentials_bytes(user_info));
  return bytes;
}

}  // namespace wick
