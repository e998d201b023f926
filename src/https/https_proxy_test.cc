// The HTTPS client through proxies: the heads a proxy receives, and the
// proxy URLs of the environment, whose user information no message shows.
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

#include "api/api_client.h"
#include "api/http_client.h"
#include "api/request_head.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "https/https_client.h"
#include "https/proxy_settings.h"

namespace wick {
namespace {

// No proxy from the machine's environment reaches these tests: every
// variable the client reads is unset, and a test sets its own.
class ProxiedClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ProxyVariable& variable : proxy_variables()) {
      if (const char* value = std::getenv(variable.name)) saved_.emplace_back(variable.name, value);
      unsetenv(variable.name);
    }
  }
  void TearDown() override {
    for (const ProxyVariable& variable : proxy_variables()) unsetenv(variable.name);
    for (const auto& [name, value] : saved_) setenv(name, value.c_str(), 1);
  }

  // The client of `server`, built while `variable` holds `value`; a timeout
  // that ends a stalled exchange within a test.
  static std::shared_ptr<HttpClient> client_with(const std::string& server, const char* variable,
                                                 const std::string& value) {
    setenv(variable, value.c_str(), 1);
    auto built = build_https_client(server, "wkt_t", test_pki().ca.cert(), std::chrono::seconds(20));
    unsetenv(variable);
    EXPECT_TRUE(built.ok()) << built.error().to_string();
    return built.ok() ? *built : nullptr;
  }

 private:
  std::vector<std::pair<const char*, std::string>> saved_;
};

// The user information of every proxy URL below.
constexpr std::string_view kSecret = "PW_s3cret";

// A port on 127.0.0.1 where nothing listens: a server's, after it stopped.
std::uint16_t closed_port() {
  TestServer gone(TestServer::Options{.plain_http = true});
  return gone.port();
}

// A proxy the library cannot use is refused at once, naming its variable
// and its URL without user information, and is not tried again; one it can
// use but that fails says so without its user information. Over every
// proxy variable the client reads, each with the URLs it serves.
TEST_F(ProxiedClientTest, NoMessageShowsAProxysUserInformation) {
  const std::string user_info = "user:" + std::string(kSecret) + "@";
  TestServer refusing(TestServer::Options{.plain_http = true, .tunnel_to = closed_port()});
  refusing.on("CONNECT", "localhost:443", json_reply(407, "{}"));
  struct Case {
    std::string proxy;
    std::string shown;  // in the refusal; "" where the library tries it
    std::string fault;  // what the refusal says is wrong; "" for the library's words
  };
  const std::string dead = "127.0.0.1:" + std::to_string(closed_port());
  const std::string secret(kSecret);
  const auto holds = [](std::string_view character, std::string_view escaped) {
    return "its name or password holds \"" + std::string(character) + "\", which a URL writes as " +
           std::string(escaped);
  };
  const std::vector<Case> cases = {
      {"http://" + user_info + "[bad", "http://[bad"},
      {"http://" + user_info + "127.0.0.1:65536", "http://127.0.0.1:65536"},
      {"gopher://" + user_info + "127.0.0.1:1", "gopher://127.0.0.1:1"},
      {user_info + "[bad:1", "[bad:1"},
      {"http://user:" + secret + "/x@127.0.0.1:1", "http://127.0.0.1:1", holds("/", "%2F")},
      {"http://user:x/" + secret + "@127.0.0.1:1", "http://127.0.0.1:1", holds("/", "%2F")},
      {"http://user:" + secret + "?x@127.0.0.1:1", "http://127.0.0.1:1", holds("?", "%3F")},
      {"http://user:" + secret + "#x@127.0.0.1:1", "http://127.0.0.1:1", holds("#", "%23")},
      {"user:" + secret + "/x@127.0.0.1:1", "127.0.0.1:1", holds("/", "%2F")},
      // The user information runs to the last "@": the library reads the
      // first as its end, and the rest as a host it refuses.
      {"http://user:a@" + secret + "@127.0.0.1:1", "http://127.0.0.1:1", holds("@", "%40")},
      {"http://user:a@" + secret + "@[bad", "http://[bad"},
      {"http://" + user_info + dead, ""},
      {"socks5://" + user_info + dead, ""},
      {"http://" + user_info + "127.0.0.1:" + std::to_string(refusing.port()), ""},
  };
  for (const ProxyVariable& variable : proxy_variables()) {
    // An exemption that does not apply leaves the proxy of the URL in use.
    const bool exemption = variable.use == ProxyUse::Exemptions;
    if (exemption) setenv(variable.name, "wickctl-other.invalid", 1);
    const char* proxy_variable = exemption ? "ALL_PROXY" : variable.name;
    std::vector<std::string> servers;
    if (variable.use != ProxyUse::HttpsUrls) servers.push_back("http://localhost");
    if (variable.use != ProxyUse::HttpUrls) servers.push_back("https://localhost");
    for (const std::string& server : servers) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(variable.name) + " " + server + " " + c.proxy);
        auto http = client_with(server, proxy_variable, c.proxy);
        int waits = 0;
        ApiClient api(http, [&waits](std::chrono::milliseconds) { ++waits; });
        auto result = api.send_with_retry(ApiRequest(HttpMethod::Get, "/x"));
        if (result.ok()) {  // a reply of the proxy's own
          EXPECT_TRUE(c.shown.empty());
          continue;
        }
        const std::string message = result.error().to_string();
        EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
        EXPECT_EQ(message.find("user"), std::string::npos) << message;
        if (c.shown.empty()) continue;
        EXPECT_EQ(message.rfind("GET " + server + "/x: " + proxy_variable +
                                    " names a proxy the HTTP library cannot use, \"" + c.shown + "\": ",
                                0),
                  0u)
            << message;
        if (!c.fault.empty()) EXPECT_TRUE(message.ends_with(": " + c.fault)) << message;
        EXPECT_EQ(waits, 0) << message;
      }
    }
    if (exemption) unsetenv(variable.name);
  }
}

// The first proxy variable of each use is read, lower case first, and an
// empty one counts as unset.
TEST_F(ProxiedClientTest, TheVariablesOfEachUseInTheirOrder) {
  const std::string bad = "gopher://x";
  for (const ProxyVariable& variable : proxy_variables()) {
    if (variable.use == ProxyUse::Exemptions) continue;
    SCOPED_TRACE(variable.name);
    for (const ProxyVariable& other : proxy_variables()) {
      if (other.use == variable.use && &other != &variable) setenv(other.name, "", 1);
    }
    const std::string server = variable.use == ProxyUse::HttpUrls ? "http://localhost" : "https://localhost";
    auto result = client_with(server, variable.name, bad)->send(ApiRequest(HttpMethod::Get, "/x"));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().to_string().find(std::string(": ") + variable.name + " names"), std::string::npos)
        << result.error().to_string();
    for (const ProxyVariable& other : proxy_variables()) unsetenv(other.name);
  }
  setenv("https_proxy", bad.c_str(), 1);
  auto lower_first =
      client_with("https://localhost", "HTTPS_PROXY", "gopher://y")->send(ApiRequest(HttpMethod::Get, "/x"));
  ASSERT_FALSE(lower_first.ok());
  EXPECT_NE(lower_first.error().to_string().find("https_proxy names"), std::string::npos);
}

// A proxy the library cannot use fails only the requests that would go
// through it: a request to a host the exemptions name, or of a scheme the
// variable does not serve, goes direct and reaches its server. Over every
// proxy variable, with each exemption variable, for both schemes.
TEST_F(ProxiedClientTest, AnUnusableProxyFailsOnlyTheRequestsItServes) {
  const std::string bad = "gopher://user:" + std::string(kSecret) + "@127.0.0.1:1";
  for (const bool https : {true, false}) {
    TestServer target(TestServer::Options{.plain_http = !https});
    for (const ProxyVariable& variable : proxy_variables()) {
      if (variable.use == ProxyUse::Exemptions) continue;
      const bool serves = variable.use == ProxyUse::AnyUrl || (variable.use == ProxyUse::HttpsUrls) == https;
      std::vector<const char*> exemptions = {nullptr};
      for (const ProxyVariable& exemption : proxy_variables()) {
        if (exemption.use == ProxyUse::Exemptions) exemptions.push_back(exemption.name);
      }
      for (const char* exemption : exemptions) {
        SCOPED_TRACE(target.url() + " " + variable.name + (exemption ? std::string(" ") + exemption : ""));
        if (exemption) setenv(exemption, "127.0.0.1", 1);
        auto http = client_with(target.url(), variable.name, bad);
        if (exemption) unsetenv(exemption);
        const std::size_t reached = target.requests().size();
        auto sent = http->send(ApiRequest(HttpMethod::Get, "/x"));
        if (serves && !exemption) {
          ASSERT_FALSE(sent.ok());
          EXPECT_NE(sent.error().to_string().find(std::string(variable.name) + " names a proxy"), std::string::npos)
              << sent.error().to_string();
          EXPECT_EQ(target.requests().size(), reached);
          continue;
        }
        ASSERT_TRUE(sent.ok()) << sent.error().to_string();
        EXPECT_EQ(target.requests().size(), reached + 1);
      }
    }
  }
}

// The locale of the process's characters, C.UTF-8 for one scope: the
// library writes a host outside ASCII as punycode only where the locale
// reads UTF-8, and refuses its URL elsewhere (so in the program, which sets
// no locale).
class ScopedUtf8Locale {
 public:
  ScopedUtf8Locale() : old_(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  ~ScopedUtf8Locale() { std::setlocale(LC_CTYPE, old_.c_str()); }
  ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
  ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

 private:
  std::string old_;
};

// What a proxy receives is what the transport counts: a plain-HTTP request
// in absolute form, and the CONNECT that opens the tunnel of an HTTPS one
// with the request inside it. Byte for byte, or at least as many where the
// library writes a host outside ASCII as punycode, shorter than counted.
TEST_F(ProxiedClientTest, HeadsThroughAProxyAreCountedAsTheLibraryWritesThem) {
  const ScopedUtf8Locale utf8;
  TestServer target;
  TestServer proxy(TestServer::Options{.plain_http = true, .tunnel_to = target.port()});
  const std::string at_proxy = "127.0.0.1:" + std::to_string(proxy.port());
  struct Case {
    std::string server;
    std::string proxy;
    bool exact;
  };
  const std::vector<Case> cases = {
      {"http://wickctl-target.invalid:8080", "http://" + at_proxy, true},
      {"http://wickctl-target.invalid:80", "http://pu:pp@" + at_proxy, true},
      {"http://wickctl-t\xC3\xA4rget.invalid", at_proxy, false},
      {"https://localhost", "http://" + at_proxy, true},
      {"https://localhost:443", "http://pux@" + at_proxy, true},
      {"https://localhost:443", "http://pu:pp@" + at_proxy, true},
      {"https://wickctl-t\xC3\xA4rget.invalid", "http://" + at_proxy, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server + " through " + c.proxy);
    const bool https = c.server.starts_with("https");
    auto http = client_with(c.server, https ? "HTTPS_PROXY" : "http_proxy", c.proxy);
    const ApiRequest request(HttpMethod::Get, "/x");
    const std::string url = c.server + request.path;
    const std::size_t proxied = proxy.requests().size();
    const std::size_t direct = target.requests().size();
    auto sent = http->send(request);
    // The tunnel reaches the target only for a name its certificate holds;
    // the proxy answers a plain-HTTP request itself.
    ASSERT_EQ(sent.ok(), !https || c.exact) << (sent.ok() ? "" : sent.error().to_string());
    ASSERT_EQ(proxy.requests().size(), proxied + 1);
    const RecordedRequest at = proxy.requests().back();
    const std::size_t counted = https ? connect_head_size(url, c.proxy)
                                      : request_head_size(request, c.server, "wkt_t", proxy_head_bytes(url, c.proxy));
    EXPECT_EQ(at.method, https ? "CONNECT" : "GET");
    if (!c.exact) {
      EXPECT_LE(at.head_size, counted);
      continue;
    }
    EXPECT_EQ(at.head_size, counted);
    if (!https) continue;
    ASSERT_EQ(target.requests().size(), direct + 1);
    EXPECT_EQ(target.requests().back().head_size, request_head_size(request, c.server, "wkt_t"));
  }
}

// The CONNECT head counts against the limit as the request's own does: the
// longest proxy credentials that fit open the tunnel, whole, and longer
// ones are refused at once, with nothing sent to the proxy.
TEST_F(ProxiedClientTest, ACONNECTHeadPastTheLimitIsRefusedBeforeSending) {
  TestServer target;
  TestServer proxy(TestServer::Options{.plain_http = true, .tunnel_to = target.port()});
  const std::string server = "https://localhost";
  const std::string url = server + "/x";
  const auto proxy_with = [&](std::size_t password) {
    return "http://u:" + std::string(password, 'p') + "@127.0.0.1:" + std::to_string(proxy.port());
  };
  // The longest password that fits, found by halving.
  std::size_t longest = 0;
  for (std::size_t step = kRequestHeadLimit; step > 0; step /= 2) {
    if (connect_head_size(url, proxy_with(longest + step)) <= kRequestHeadLimit) longest += step;
  }
  const ApiRequest request(HttpMethod::Get, "/x");

  auto fits = client_with(server, "HTTPS_PROXY", proxy_with(longest))->send(request);
  ASSERT_TRUE(fits.ok()) << fits.error().to_string();
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].head_size, connect_head_size(url, proxy_with(longest)));
  EXPECT_EQ(target.requests().size(), 1u);

  const int connections = proxy.connections();
  for (const std::size_t password : {longest + 1, std::size_t{98'400}}) {
    SCOPED_TRACE(password);
    auto refused = client_with(server, "HTTPS_PROXY", proxy_with(password))->send(request);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().to_string(), "GET " + server + "/x: the proxy's CONNECT head is " +
                                               std::to_string(connect_head_size(url, proxy_with(password))) +
                                               " bytes, longer than the 131072 bytes the HTTP library sends whole");
  }
  EXPECT_EQ(proxy.connections(), connections);
}

// A CONNECT head too long for a socket's first buffer makes a long-head
// exchange, as a long head of the request's own does: requests with long
// and short heads of their own, all through that proxy, share the one
// connection made for long heads.
TEST_F(ProxiedClientTest, ALongCONNECTHeadMakesALongHeadExchange) {
  TestServer target;
  TestServer proxy(TestServer::Options{.plain_http = true, .tunnel_to = target.port()});
  const std::string server = "https://localhost";
  const std::string proxy_url =
      "http://u:" + std::string(2 * kLongRequestHead, 'p') + "@127.0.0.1:" + std::to_string(proxy.port());
  ASSERT_GT(connect_head_size(server + "/x", proxy_url), kLongRequestHead);
  auto http = client_with(server, "HTTPS_PROXY", proxy_url);
  ApiRequest long_head(HttpMethod::Get, "/x");
  long_head.headers.emplace_back("x-pad", std::string(2 * kLongRequestHead, 'p'));
  for (const ApiRequest& request : {long_head, ApiRequest(HttpMethod::Get, "/x"), long_head}) {
    auto sent = http->send(request);
    ASSERT_TRUE(sent.ok()) << sent.error().to_string();
  }
  EXPECT_EQ(target.requests().size(), 3u);
  EXPECT_EQ(proxy.connections(), 1);
}

// A SOCKS proxy is sent no CONNECT head: credentials longer than the head
// limit are no refusal of the transport's, and the library tries the
// proxy (which its SOCKS version may refuse, past 255 bytes).
TEST_F(ProxiedClientTest, ASOCKSProxyIsSentNoCONNECTHead) {
  const std::string port = std::to_string(closed_port());
  for (const char* scheme : {"socks4", "socks4a", "socks5", "socks5h"}) {
    SCOPED_TRACE(scheme);
    const std::string proxy_url =
        std::string(scheme) + "://u:" + std::string(kRequestHeadLimit, 'p') + "@127.0.0.1:" + port;
    auto sent = client_with("https://localhost", "HTTPS_PROXY", proxy_url)->send(ApiRequest(HttpMethod::Get, "/x"));
    ASSERT_FALSE(sent.ok());
    const std::string message = sent.error().to_string();
    EXPECT_EQ(message.find("CONNECT"), std::string::npos) << message;
    EXPECT_NE(message.find("127.0.0.1 port " + port), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace wick
