#include "https/https_client.h"

#include <sys/socket.h>

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

#include "api/certificate_refused.h"
#include "api/http_client.h"
#include "api/reply_too_large.h"
#include "api/request_head.h"
#include "api/server_unreachable.h"
#include "api/transport_failure.h"
#include "core/text.h"
#include "core/unicode.h"
#include "https/proxy_settings.h"
#include "https/tls_config.h"

namespace wick {
namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlHandleFree {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleFree>;

struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// curl's "Failed to connect to HOST port N after 0 ms: ..." without the
// time of the one attempt: the client says how long all attempts took.
std::string without_connect_time(std::string message) {
  const std::size_t after = message.find(" after ");
  if (after == std::string::npos) return message;
  std::size_t end = after + 7;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  if (end == after + 7 || message.compare(end, 3, " ms") != 0) return message;
  return message.erase(after, end + 3 - after);
}

bool is_token_char(unsigned char c) {
  if (is_ascii_alnum(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!is_token_char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool valid_header_value(std::string_view value) {
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

bool printable_header_value(std::string_view value) {
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 || c > 0x7E) && c != '\t') return false;
  }
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// What one exchange gathers from libcurl's callbacks.
struct Exchange {
  CURL* handle = nullptr;
  std::uint64_t body_limit = 0;
  bool head_arrived = false;
  bool body_too_large = false;
  HeaderList headers;
  std::string body;
};

// Past this size a growing body takes room for its whole limit at once:
// address space, not memory, until bytes arrive. Doubling would copy the
// body each time and, while it copies, hold it twice.
constexpr std::size_t kGrowToLimitFrom = std::size_t{1} << 20;

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") {
    // A new reply head (after an interim 1xx reply, too): start afresh.
    exchange->head_arrived = true;
    exchange->headers.clear();
    return line.size();
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || line.front() == ' ' || line.front() == '\t') return line.size();
  std::string name = ascii_lower(line.substr(0, colon));
  const std::string_view value = trim_blanks(line.substr(colon + 1));
  exchange->headers.emplace_back(std::move(name), printable_header_value(value) ? std::string(value) : "");
  return line.size();
}

// The body is refused as soon as it would pass its limit; a length the
// server announces beyond it is refused before any byte is kept.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  std::string& body = exchange->body;
  const std::size_t n = size * count;
  if (body.empty()) {
    curl_off_t announced = -1;
    curl_easy_getinfo(exchange->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0 && static_cast<std::uint64_t>(announced) > exchange->body_limit) {
      exchange->body_too_large = true;
      return 0;
    }
    if (announced > 0) body.reserve(static_cast<std::size_t>(announced));
  }
  if (n > exchange->body_limit - body.size()) {
    exchange->body_too_large = true;
    return 0;  // libcurl ends the exchange
  }
  if (body.size() + n > body.capacity() && body.capacity() >= kGrowToLimitFrom) {
    body.reserve(static_cast<std::size_t>(exchange->body_limit));
  }
  body.append(data, n);
  return n;
}

// The socket of a long head's connection takes the whole head at once
// (and so does that of a CONNECT head that opens it):
// the library writes a head once, and what the socket does not take is
// never sent. A socket's own buffer starts small for a peer across a
// network (a head past 64 KiB was cut at 65,536 bytes over TLS to a peer
// with Ethernet's segment size that was slow to read); asked for the limit,
// the kernel keeps twice that, room for the head, its TLS records and the
// kernel's own bookkeeping.
int on_socket(void*, curl_socket_t socket, curlsocktype purpose) {
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
  const int size = static_cast<int>(kRequestHeadLimit);
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return CURL_SOCKOPT_OK;
}

CURLcode on_ssl_ctx(CURL*, void* ssl_ctx, void* user) {
  return install_tls_config(*static_cast<const TlsConfig*>(user), ssl_ctx) ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

// Whether the library's message shows the proxy URL or its user
// information, which may hold a password.
bool quotes_proxy(std::string_view message, std::string_view proxy) {
  if (message.find(proxy) != std::string_view::npos) return true;
  const std::optional<std::string_view> user = proxy_user_information(proxy);
  return user && !user->empty() && message.find(*user) != std::string_view::npos;
}

// In place of a library message that quotes the proxy: the library's
// words for the failure, and the proxy without its user information.
std::string proxy_failure_message(CURLcode code, const ChosenProxy& proxy) {
  return std::string(curl_easy_strerror(code)) + " (the proxy of " + proxy.variable + ", " +
         quoted(proxy_for_display(proxy.url)) + ")";
}

// Everything one exchange needs to be set up on a handle.
struct Outgoing {
  std::string base_url;
  std::string url;
  const ApiRequest* request;
  const std::string* authorization;  // "Bearer {token}", or null
  const TlsConfig* tls;
  const ChosenProxy* proxy;  // null for none, the host exempt too
  std::chrono::milliseconds timeout;
  bool long_head;  // past what a socket takes at once as it starts
};

Result<ApiResponse> perform(CURL* h, const Outgoing& out) {
  const ApiRequest& request = *out.request;
  curl_easy_reset(h);
  Slist headers;
  auto add_header = [&headers](const std::string& line) {
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  auto header_line = [](std::string_view name, std::string_view value) {
    // libcurl drops a "name:" line with nothing but blanks after the colon;
    // "name;" is its way to send such a header, with an empty value.
    const bool blank = value.find_first_not_of(" \t") == std::string_view::npos;
    return blank ? std::string(name) + ";" : std::string(name) + ": " + std::string(value);
  };
  if (out.authorization) add_header(header_line("authorization", *out.authorization));
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    add_header(header_line(name, value));
    if (name.size() == 12 && starts_with_ignoring_case(name, "content-type")) has_content_type = true;
  }
  add_header("Expect:");
  if (!has_content_type) add_header("Content-Type:");

  Exchange exchange;
  exchange.handle = h;
  exchange.body_limit = request.reply_limit;
  char error_buffer[CURL_ERROR_SIZE] = {};
  const std::string method(method_text(request.method));
  curl_easy_setopt(h, CURLOPT_URL, out.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // The trust store is set up in on_ssl_ctx: the system's, plus the extra
  // anchors. libcurl's own bundle path would be a second, different store.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, on_ssl_ctx);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, const_cast<TlsConfig*>(out.tls));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(out.timeout.count()));
  // The library sends a head of two of these buffers at most.
  curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kRequestHeadLimit / 2));
  // Long heads go on connections of their own, kept for the next long
  // head: a socket whose buffer was set by hand keeps that size, where
  // others grow with the link as an upload needs.
  if (out.long_head) curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, on_socket);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent().c_str());
  // The client has read the environment as the library would: an empty
  // proxy and exemptions keep the library from reading it again.
  curl_easy_setopt(h, CURLOPT_PROXY, out.proxy ? out.proxy->url.c_str() : "");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "");
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  if (request.body || request.method == HttpMethod::Post || request.method == HttpMethod::Put ||
      request.method == HttpMethod::Patch) {
    // Bodies go as they are, with their length; a bodiless POST, PUT or
    // PATCH says "content-length: 0".
    // libcurl reads the bytes during the exchange: they must be the request's own.
    const char* data = request.body ? request.body->data() : "";
    const std::size_t size = request.body ? request.body->size() : 0;
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, data);
    if (request.method != HttpMethod::Post) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (request.method != HttpMethod::Get) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  const CURLcode code = curl_easy_perform(h);
  if (exchange.body_too_large) {
    return context_request_line(Error(ReplyTooLarge(request.reply_limit)), request.method, out.base_url,
                                path_as_shown(request));
  }
  if (code != CURLE_OK) {
    std::string message = error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
    if (out.proxy && quotes_proxy(message, out.proxy->url)) message = proxy_failure_message(code, *out.proxy);
    Error error = code == CURLE_COULDNT_CONNECT ? Error(ServerUnreachable(without_connect_time(std::move(message))))
                  : code == CURLE_COULDNT_RESOLVE_HOST     ? Error(ServerUnreachable(std::move(message)))
                  : code == CURLE_PEER_FAILED_VERIFICATION ? Error(CertificateRefused(std::move(message)))
                                                           : Error(TransportFailure(std::move(message)));
    // After the reply head the request evidently reached the server: a
    // failure while the body streams in goes without the request line.
    if (exchange.head_arrived) return error;
    return context_request_line(std::move(error), request.method, out.base_url, path_as_shown(request));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return ApiResponse{static_cast<std::uint16_t>(status), std::move(exchange.headers), std::move(exchange.body)};
}

}  // namespace

struct HttpClient::Impl {
  explicit Impl(TlsConfig tls) : tls(std::move(tls)) {}

  std::optional<std::string> server;
  std::optional<std::string> token;
  std::optional<std::filesystem::path> ca_cert;
  TlsConfig tls;
  ProxySettings proxies;
  std::chrono::milliseconds timeout = kRequestTimeout;
  // The shared handles: their connection caches are the pool of every
  // request without a client certificate, the second's that of long heads
  // alone. Exchanges through them take turns.
  std::mutex mutex;
  CurlHandle handle;
  CurlHandle long_heads;
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpClient::~HttpClient() = default;

std::optional<std::string> HttpClient::transport_base_url() const { return impl_->server; }
const std::optional<std::string>& HttpClient::server() const { return impl_->server; }
const std::optional<std::string>& HttpClient::token() const { return impl_->token; }
const std::optional<std::filesystem::path>& HttpClient::ca_cert() const { return impl_->ca_cert; }

Result<HttpClient::Destination> HttpClient::destination(const ApiRequest& request) const {
  if (request.agent) {
    const auto& url = request.agent->url ? request.agent->url : impl_->server;
    if (!url) return Error("no agent URL");
    return Destination{without_trailing_slashes(*url), std::nullopt};
  }
  if (!impl_->server) return Error(std::string(kNoServerMessage));
  if (!impl_->token) return Error(std::string(kNoTokenMessage));
  return Destination{*impl_->server, impl_->token};
}

Result<std::size_t> HttpClient::head_fits(const ApiRequest& request, const Destination& to,
                                          const ChosenProxy* chosen) const {
  const std::string url = to.base_url + request.path;
  const std::string_view proxy = chosen ? std::string_view(chosen->url) : std::string_view();
  WICK_ASSIGN(const std::size_t size, check_request_head(request, to.base_url, to.token, proxy_head_bytes(url, proxy)));
  const std::size_t connect_size = connect_head_size(url, proxy);
  if (Status fits = check_connect_head_size(connect_size); !fits) {
    return context_request_line(std::move(fits).error(), request.method, to.base_url, path_as_shown(request));
  }
  return std::max(size, connect_size);
}

Status HttpClient::check_head(const ApiRequest& request) const {
  const Result<Destination> to = destination(request);
  if (!to) return {};
  WICK_TRY(head_fits(request, *to, impl_->proxies.proxy_for(to->base_url + request.path)));
  return {};
}

Result<ApiResponse> HttpClient::send(ApiRequest request) const {
  WICK_ASSIGN(const Destination to, destination(request));
  const std::string& base_url = to.base_url;
  const std::optional<std::string> authorization =
      to.token ? std::optional<std::string>("Bearer " + *to.token) : std::nullopt;
  std::optional<TlsConfig> own_tls;
  if (request.agent && request.agent->client_cert) {
    WICK_ASSIGN(own_tls, configure_tls(impl_->ca_cert, request.agent->client_cert));
  }
  auto with_request_line = [&](Error error) {
    return context_request_line(std::move(error), request.method, base_url, path_as_shown(request));
  };
  // A control byte in a header would let a value end the header early and
  // write a header or request of its own: refuse before sending anything.
  if (authorization && !valid_header_value(*authorization)) {
    return with_request_line(Error("the API token holds a control character"));
  }
  for (const auto& [name, value] : request.headers) {
    if (!valid_header_name(name)) return with_request_line(Error("invalid header name " + quoted(name)));
    if (!valid_header_value(value)) return with_request_line(Error("invalid value of header " + name));
  }
  const std::string url = base_url + request.path;
  const ChosenProxy* proxy = impl_->proxies.proxy_for(url);
  if (proxy && !proxy->fault.empty()) return with_request_line(Error(unusable_proxy_message(*proxy)));
  WICK_ASSIGN(const std::size_t head_bytes, head_fits(request, to, proxy));

  Outgoing out{base_url,
               url,
               &request,
               authorization ? &*authorization : nullptr,
               own_tls ? &*own_tls : &impl_->tls,
               proxy,
               impl_->timeout,
               head_bytes > kLongRequestHead};

  if (own_tls) {
    // A client identity is this request's alone: a handle, and so a
    // connection, of its own.
    CurlHandle own(curl_easy_init());
    if (!own) return with_request_line(Error("cannot start an HTTP exchange"));
    return perform(own.get(), out);
  }
  std::lock_guard lock(impl_->mutex);
  return perform(out.long_head ? impl_->long_heads.get() : impl_->handle.get(), out);
}

Result<std::shared_ptr<HttpClient>> build_https_client(std::optional<std::string> server,
                                                       std::optional<std::string> token,
                                                       std::optional<std::filesystem::path> ca_cert,
                                                       std::chrono::milliseconds timeout) {
  init_curl_once();
  WICK_ASSIGN(auto tls, configure_tls(ca_cert, std::nullopt));
  auto impl = std::make_unique<HttpClient::Impl>(std::move(tls));
  if (server) impl->server = without_trailing_slashes(std::move(*server));
  impl->token = std::move(token);
  impl->ca_cert = std::move(ca_cert);
  impl->proxies = ProxySettings::from_environment();
  impl->timeout = timeout;
  impl->handle.reset(curl_easy_init());
  impl->long_heads.reset(curl_easy_init());
  if (!impl->handle || !impl->long_heads) return Error("cannot start the HTTP library");
  return std::make_shared<HttpClient>(std::move(impl));
}

}  // namespace wick
