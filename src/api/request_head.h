// The head of a request as the HTTP library writes it (the request line,
// the library's own headers and the request's, the blank line that ends
// them), and the longest head it sends.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "api/http_message.h"
#include "core/error.h"

namespace wick {

// The longest head the transport sends. The HTTP library (libcurl 7.88)
// writes the head of a request with no body or an empty one (a GET, a
// DELETE, a bare POST) in at most two pieces of its upload buffer (65,536
// bytes) and sends nothing more of a longer one, waiting instead for a
// reply that never comes; so does it with a piece the socket does not take
// at once. The transport sets that buffer to half this limit, sends a head
// past kLongRequestHead on connections made for long heads, whose socket
// buffers take a whole head at once, whatever the peer (kept for the next
// long head), and refuses a longer head of any request, or a longer CONNECT
// head to a proxy, before sending anything.
inline constexpr std::size_t kRequestHeadLimit = 131'072;

// The longest head any socket takes at once as it starts (the kernel's
// first send buffer): a longer one is sent on a socket made for it. Heads
// are a few hundred bytes but for a long token or id, and a socket's buffer
// set by hand no longer grows with the link, which would slow uploads.
inline constexpr std::size_t kLongRequestHead = 16'384;

// The bytes of the head the library writes for `request` sent to `base_url`
// (the request's path appended to it), with "authorization: Bearer
// {api_token}" when there is one, and `proxy_bytes` of a proxy's own. As
// many bytes for a URL of an ASCII host whose port is written without
// leading zeros, and never fewer: a default port written out, a fragment
// the library drops, and a host outside ASCII (sent as punycode, counted
// at eight bytes for each of its own) count more.
std::size_t request_head_size(const ApiRequest& request, std::string_view base_url,
                              std::optional<std::string_view> api_token, std::size_t proxy_bytes = 0);

// Success for a head of `size` bytes within kRequestHeadLimit; else "the
// request head is {size} bytes, longer than the 131072 bytes the HTTP
// library sends whole".
Status check_request_head_size(std::size_t size);

// The size of the head request_head_size counts, where
// check_request_head_size takes it; else its refusal with the request line
// as a failed exchange has it ("{method} {base_url}{shown path}: ...").
Result<std::size_t> check_request_head(const ApiRequest& request, std::string_view base_url,
                                       std::optional<std::string_view> api_token, std::size_t proxy_bytes = 0);

// What a proxy adds to the head of a request for `url` that goes through
// `proxy` (a proxy URL, "" for none): a plain-HTTP request goes in absolute
// form, its scheme, host and port written before its path, with
// "Proxy-Connection: Keep-Alive" and the proxy's credentials as a basic
// "Proxy-Authorization"; an HTTPS request goes through a tunnel with its
// head unchanged.
std::size_t proxy_head_bytes(std::string_view url, std::string_view proxy);

// The head of the CONNECT that opens the tunnel of an HTTPS request for
// `url` through `proxy` (a proxy URL, "" for none), which the library
// sends before the request's own: the target's host and port (the
// scheme's own written out) as its request line and Host header, the
// proxy's credentials as a basic "Proxy-Authorization", the user agent and
// "Proxy-Connection: Keep-Alive". 0 where no tunnel is opened: no proxy, a
// plain-HTTP request, a SOCKS proxy. Counted as request_head_size counts.
std::size_t connect_head_size(std::string_view url, std::string_view proxy);

// Success for a CONNECT head of `size` bytes within kRequestHeadLimit; else
// "the proxy's CONNECT head is {size} bytes, longer than the 131072 bytes
// the HTTP library sends whole".
Status check_connect_head_size(std::size_t size);

}  // namespace wick
