#include "https/https_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "api/api_client.h"
#include "api/certificate_refused.h"
#include "api/http_client.h"
#include "api/reply_too_large.h"
#include "api/request_head.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "core/json.h"
#include "core/testing/scoped_env.h"
#include "core/testing/temp_dir.h"
#include "https/tls_config.h"

namespace wick {
namespace {

// No proxy from the machine's environment reaches these tests.
class HttpClientTest : public ::testing::Test {
 protected:
  ScopedEnv no_proxies{{"HTTP_PROXY", std::nullopt},  {"http_proxy", std::nullopt}, {"HTTPS_PROXY", std::nullopt},
                       {"https_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt},  {"all_proxy", std::nullopt},
                       {"NO_PROXY", std::nullopt},    {"no_proxy", std::nullopt}};
  TestServer server;

  std::shared_ptr<HttpClient> client(std::optional<std::string> url, std::optional<std::string> token = "wkt_t",
                                     std::optional<std::filesystem::path> ca = test_pki().ca.cert()) {
    auto built = build_https_client(std::move(url), std::move(token), std::move(ca));
    EXPECT_TRUE(built.ok()) << built.error().to_string();
    return built.ok() ? *built : nullptr;
  }
};

// The files these tests make, in one directory of the process's own,
// removed with them at exit.
const std::filesystem::path& scratch() {
  static const TempDir dir;
  return dir.path();
}

std::filesystem::path write_temp(const std::string& name, const std::string& text) {
  const auto path = scratch() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST_F(HttpClientTest, ServerRequestCarriesTokenAndUserAgent) {
  server.on("GET", "/api/v1/me", json_reply(200, R"({"display_name":"Ann"})"));
  auto http = client(server.url() + "//");
  EXPECT_EQ(http->transport_base_url(), server.url());
  auto response = http->send(ApiRequest(HttpMethod::Get, "/api/v1/me"));
  ASSERT_TRUE(response.ok()) << response.error().to_string();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, R"({"display_name":"Ann"})");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/v1/me");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer wkt_t");
  EXPECT_EQ(requests[0].header("user-agent"), "wickctl/1.0.0-rc.6");
  EXPECT_EQ(requests[0].header("content-type"), std::nullopt);
  EXPECT_EQ(requests[0].header("accept-encoding"), std::nullopt);
}

TEST_F(HttpClientTest, BodiesAndHeadersGoAsGiven) {
  auto http = client(server.url());
  ApiRequest put(HttpMethod::Put, "/api/v1/secrets/a%20b");
  put.headers = {
      {"content-type", "application/json"}, {"x-twice", "1"}, {"x-twice", "2"}, {"x-empty", ""}, {"x-blank", " \t"}};
  put.body = std::string("{\"v\":\"\x00\"}", 8);
  ASSERT_TRUE(http->send(put).ok());
  ASSERT_TRUE(http->send(ApiRequest(HttpMethod::Post, "/api/v1/x")).ok());
  ASSERT_TRUE(http->send(ApiRequest(HttpMethod::Delete, "/api/v1/x")).ok());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].target, "/api/v1/secrets/a%20b");
  EXPECT_EQ(requests[0].body, put.body);
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("expect"), std::nullopt);
  HeaderList twice;
  for (const auto& h : requests[0].headers) {
    if (h.first.rfind("x-", 0) == 0) twice.push_back(h);
  }
  EXPECT_EQ(twice, (HeaderList{{"x-twice", "1"}, {"x-twice", "2"}, {"x-empty", ""}, {"x-blank", ""}}));

  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].header("content-length"), "0");
  EXPECT_EQ(requests[1].header("content-type"), std::nullopt);
  EXPECT_EQ(requests[2].method, "DELETE");
  EXPECT_EQ(requests[2].body, "");
}

TEST_F(HttpClientTest, PathsAreSentUnchanged) {
  auto http = client(server.url());
  ASSERT_TRUE(http->send(ApiRequest(HttpMethod::Get, "/api/v1/hosts/../tokens/./x?q=a/../b")).ok());
  EXPECT_EQ(server.requests().at(0).target, "/api/v1/hosts/../tokens/./x?q=a/../b");
}

TEST_F(HttpClientTest, ReplyHeadersAndStatuses) {
  server.on("GET", "/x",
            ScriptedReply{500,
                          {{"X-Twice", "a"}, {"x-twice", "b"}, {"x-high", "caf\xC3\xA9"}, {"x-tab", "a\tb"}},
                          "boom",
                          ScriptedReply::Fault::None});
  server.on("GET", "/moved", ScriptedReply{302, {{"location", "/x"}}, "", ScriptedReply::Fault::None});
  auto http = client(server.url());
  auto response = http->send(ApiRequest(HttpMethod::Get, "/x"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 500);
  EXPECT_EQ(response->body, "boom");
  HeaderList interesting;
  for (const auto& h : response->headers) {
    if (h.first.rfind("x-", 0) == 0) interesting.push_back(h);
  }
  EXPECT_EQ(interesting, (HeaderList{{"x-twice", "a"}, {"x-twice", "b"}, {"x-high", ""}, {"x-tab", "a\tb"}}));

  auto moved = http->send(ApiRequest(HttpMethod::Get, "/moved"));
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved->status, 302);
  EXPECT_EQ(server.requests().size(), 2u);

  auto unscripted = http->send(ApiRequest(HttpMethod::Get, "/nowhere?a=1"));
  ASSERT_TRUE(unscripted.ok());
  EXPECT_EQ(unscripted->status, 404);
  EXPECT_EQ(unscripted->body, "test server: no reply scripted for GET /nowhere?a=1");
}

TEST_F(HttpClientTest, MissingServerOrToken) {
  struct Case {
    std::optional<std::string> server;
    std::optional<std::string> token;
    std::string error;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::string(kNoServerMessage)},
      {std::nullopt, "wkt_t", std::string(kNoServerMessage)},
      {"https://h", std::nullopt, std::string(kNoTokenMessage)},
  };
  for (const auto& c : cases) {
    auto http = client(c.server, c.token, std::nullopt);
    auto result = http->send(ApiRequest(HttpMethod::Get, "/api/v1/me"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().to_string(), c.error);
  }
}

TEST_F(HttpClientTest, AgentRequests) {
  auto http = client(server.url(), "wkt_secret");
  ApiRequest to_server(HttpMethod::Post, "/agent/v1/vector/enroll");
  to_server.agent = AgentEndpoint{};
  ASSERT_TRUE(http->send(to_server).ok());
  ApiRequest to_listener(HttpMethod::Get, "/agent/v1/config");
  to_listener.agent = AgentEndpoint{server.url() + "///", std::nullopt};
  ASSERT_TRUE(http->send(to_listener).ok());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/agent/v1/config");
  for (const auto& r : requests) EXPECT_EQ(r.header("authorization"), std::nullopt);

  auto no_server = client(std::nullopt, std::nullopt);
  auto result = no_server->send(to_server);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(), "no agent URL");
}

TEST_F(HttpClientTest, RefusesControlBytesInHeadersBeforeSending) {
  struct Case {
    std::string name;
    std::string value;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"x-a", "v\r\nx-injected: 1", "invalid value of header x-a"},
      {"x-a", std::string("v\0", 2), "invalid value of header x-a"},
      {"x-a", "v\x7f", "invalid value of header x-a"},
      {"x a", "v", "invalid header name \"x a\""},
      {"x:a", "v", "invalid header name \"x:a\""},
      {"x\r\ny", "v", "invalid header name \"x\\r\\ny\""},
      {"", "v", "invalid header name \"\""},
  };
  auto http = client(server.url());
  for (const auto& c : cases) {
    ApiRequest request(HttpMethod::Get, "/x");
    request.headers = {{c.name, c.value}};
    auto result = http->send(request);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().to_string(), "GET " + server.url() + "/x: " + c.error);
  }
  auto bad_token = client(server.url(), "wkt_a\nx-injected: 1");
  auto result = bad_token->send(ApiRequest(HttpMethod::Get, "/x"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(), "GET " + server.url() + "/x: the API token holds a control character");
  EXPECT_TRUE(server.requests().empty());

  ApiRequest tab(HttpMethod::Get, "/x");
  tab.headers = {{"x-a", "a\tb"}};
  EXPECT_TRUE(http->send(tab).ok());
}

TEST_F(HttpClientTest, RequestLineOnlyBeforeTheReplyHead) {
  server.on("GET", "/lost", dropped_connection());
  server.on("GET", "/cut", ScriptedReply{200, {}, "partial", ScriptedReply::Fault::CloseInBody});
  auto http = client("https://user:pw@127.0.0.1:" + std::to_string(server.port()));

  auto lost = http->send(ApiRequest(HttpMethod::Get, "/lost"));
  ASSERT_FALSE(lost.ok());
  const auto chain = lost.error().chain();
  EXPECT_EQ(chain.front(), "GET " + server.url() + "/lost");
  EXPECT_EQ(lost.error().to_string().find("pw"), std::string::npos) << lost.error().to_string();

  auto cut = http->send(ApiRequest(HttpMethod::Get, "/cut"));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().chain().size(), 1u) << cut.error().to_string();

  // The next exchange starts afresh.
  EXPECT_TRUE(http->send(ApiRequest(HttpMethod::Get, "/x")).ok());
}

// The transport's client of `server`, HTTPS or plain, with a timeout that
// ends a stalled exchange within a test.
std::shared_ptr<HttpClient> client_of(const TestServer& server, std::string base_path = "") {
  auto built = build_https_client(server.url() + base_path, "wkt_t", test_pki().ca.cert(), std::chrono::seconds(20));
  EXPECT_TRUE(built.ok()) << built.error().to_string();
  return built.ok() ? *built : nullptr;
}

// `request` with a header "x-pad" that makes its head `size` bytes.
ApiRequest padded(ApiRequest request, std::string_view base_url, std::size_t size) {
  const std::size_t without = request_head_size(request, base_url, "wkt_t") + std::string_view("x-pad: \r\n").size();
  request.headers.emplace_back("x-pad", std::string(size - without, 'p'));
  return request;
}

const std::vector<std::pair<const char*, TestServer::Options>>& schemes() {
  static const std::vector<std::pair<const char*, TestServer::Options>> kSchemes = {
      {"https", TestServer::Options{}}, {"http", TestServer::Options{.plain_http = true}}};
  return kSchemes;
}

// The head the transport counts is the head the server receives, byte for
// byte, for every shape of request: server and agent requests, bodies,
// empty and blank headers, a query, a base URL with a path.
TEST_F(HttpClientTest, HeadsAreCountedAsTheLibraryWritesThem) {
  for (const auto& [scheme, options] : schemes()) {
    TestServer target(options);
    auto http = client_of(target, "/base");
    const std::string base = target.url() + "/base";
    ApiRequest agent(HttpMethod::Get, "/agent/v1/telegraf/config");
    agent.headers = {{"authorization", "Bearer wka_t"}};
    agent.agent = AgentEndpoint{target.url(), std::nullopt};
    ApiRequest put(HttpMethod::Put, "/x?a=1&b=%20");
    put.headers = {{"content-type", "application/json"}, {"x-empty", ""}, {"x-blank", " \t"}, {"x-two", "a b"}};
    put.body = std::string(70'000, 'b');
    const std::vector<std::pair<ApiRequest, std::string>> cases = {
        {ApiRequest(HttpMethod::Get, "/x"), base},
        {ApiRequest(HttpMethod::Delete, "/x"), base},
        {ApiRequest(HttpMethod::Post, "/x"), base},
        {ApiRequest(HttpMethod::Patch, "/x"), base},
        {json_request(HttpMethod::Post, "/x", Json{{"a", 1}}), base},
        {put, base},
        {agent, target.url()},
    };
    for (const auto& [request, base_url] : cases) {
      SCOPED_TRACE(std::string(scheme) + " " + std::string(method_text(request.method)) + " " + request.path);
      const std::size_t before = target.requests().size();
      auto sent = http->send(request);
      ASSERT_TRUE(sent.ok()) << sent.error().to_string();
      const auto requests = target.requests();
      ASSERT_EQ(requests.size(), before + 1);
      const std::optional<std::string_view> token =
          request.agent ? std::nullopt : std::optional<std::string_view>("wkt_t");
      EXPECT_EQ(requests.back().head_size, request_head_size(request, base_url, token));
    }
  }
}

// The user information of a URL makes a basic "Authorization" header of its
// own, counted byte for byte: with a password, without one (sent as
// "user:"), and with an "@" in it, which counts to the last "@" as any
// other byte of it would (the library sends no URL with two, so its twin
// with "_" in place of the first shows the bytes).
TEST_F(HttpClientTest, UserInformationIsCountedAsTheLibraryWritesIt) {
  for (const auto& [scheme, options] : schemes()) {
    TestServer target(options);
    auto http = client_of(target);
    const std::string host = "127.0.0.1:" + std::to_string(target.port());
    const std::string url_scheme = std::string(scheme) + "://";
    const std::string user_info_cases[] = {"user:" + std::string(40, 'p'), "usr", "a_b:pw"};
    for (const std::string& user_info : user_info_cases) {
      SCOPED_TRACE(std::string(scheme) + " " + user_info);
      ApiRequest request(HttpMethod::Get, "/agent/v1/config");
      request.agent = AgentEndpoint{url_scheme + user_info + "@" + host, std::nullopt};
      auto sent = http->send(request);
      ASSERT_TRUE(sent.ok()) << sent.error().to_string();
      EXPECT_EQ(target.requests().back().header("authorization").value_or("").rfind("Basic ", 0), 0u);
      EXPECT_EQ(target.requests().back().head_size, request_head_size(request, *request.agent->url, std::nullopt));
    }
    ApiRequest twin(HttpMethod::Get, "/agent/v1/config");
    EXPECT_EQ(request_head_size(twin, url_scheme + "a@b:pw@" + host, std::nullopt),
              request_head_size(twin, url_scheme + "a_b:pw@" + host, std::nullopt));
  }
}

// Long heads share connections of their own, made for them: three take one
// connection, and a short request between them another.
TEST_F(HttpClientTest, LongHeadsKeepTheirConnection) {
  for (const auto& [scheme, options] : schemes()) {
    SCOPED_TRACE(scheme);
    TestServer target(options);
    auto http = client_of(target);
    const ApiRequest long_head = padded(ApiRequest(HttpMethod::Get, "/x"), target.url(), 2 * kLongRequestHead);
    for (int i = 0; i < 3; ++i) {
      auto sent = http->send(long_head);
      ASSERT_TRUE(sent.ok()) << sent.error().to_string();
    }
    EXPECT_EQ(target.connections(), 1);
    ASSERT_TRUE(http->send(ApiRequest(HttpMethod::Get, "/short")).ok());
    ASSERT_TRUE(http->send(long_head).ok());
    EXPECT_EQ(target.connections(), 2);
    EXPECT_EQ(target.requests().size(), 5u);
  }
}

// A head of the limit goes whole, for every method over HTTPS and plain
// HTTP, and one a byte longer fails at once, naming the limit, with
// nothing sent: the library would send it cut and wait for a reply that
// never comes.
TEST_F(HttpClientTest, AHeadPastTheLimitIsRefusedBeforeSending) {
  for (const auto& [scheme, options] : schemes()) {
    TestServer target(options);
    auto http = client_of(target);
    for (HttpMethod method :
         {HttpMethod::Get, HttpMethod::Post, HttpMethod::Put, HttpMethod::Patch, HttpMethod::Delete}) {
      SCOPED_TRACE(std::string(scheme) + " " + std::string(method_text(method)));
      const ApiRequest request(method, "/x");
      auto whole = http->send(padded(request, target.url(), kRequestHeadLimit));
      ASSERT_TRUE(whole.ok()) << whole.error().to_string();
      EXPECT_EQ(target.requests().back().head_size, kRequestHeadLimit);
      const std::size_t sent = target.requests().size();
      const ApiRequest longer = padded(request, target.url(), kRequestHeadLimit + 1);
      const std::string refusal = std::string(method_text(method)) + " " + target.url() +
                                  "/x: the request head is 131073 bytes, longer than the 131072 bytes the HTTP "
                                  "library sends whole";
      EXPECT_EQ(http->check_head(longer).error().to_string(), refusal);
      EXPECT_TRUE(http->check_head(padded(request, target.url(), kRequestHeadLimit)).ok());
      auto refused = http->send(longer);
      ASSERT_FALSE(refused.ok());
      EXPECT_EQ(refused.error().to_string(), refusal);
      EXPECT_EQ(target.requests().size(), sent);
    }
  }
}

// A peer across a network, slow to read, leaves the client's socket only
// the room of its own buffer: a head of the limit still goes whole, over
// HTTPS and plain HTTP, also where the client holds a connection made for
// a short request before, whose socket was not made to take it, or one a
// long head went on before, which it takes again.
TEST_F(HttpClientTest, AHeadOfTheLimitReachesADistantPeerWhole) {
  for (auto [scheme, options] : schemes()) {
    // The request sent before, if any: short, or of a long head.
    for (const std::optional<bool> long_first : {std::optional<bool>(), std::optional(false), std::optional(true)}) {
      SCOPED_TRACE(std::string(scheme) + (!long_first   ? ""
                                          : *long_first ? ", after a long head"
                                                        : ", after a short one"));
      options.distant_peer = true;
      TestServer target(options);
      auto http = client_of(target);
      if (long_first) {
        const ApiRequest first(HttpMethod::Get, "/first");
        auto first_sent = http->send(*long_first ? padded(first, target.url(), kRequestHeadLimit) : first);
        ASSERT_TRUE(first_sent.ok()) << first_sent.error().to_string();
      }
      auto sent = http->send(padded(ApiRequest(HttpMethod::Get, "/x"), target.url(), kRequestHeadLimit));
      ASSERT_TRUE(sent.ok()) << sent.error().to_string();
      ASSERT_EQ(target.requests().size(), long_first ? 2u : 1u);
      EXPECT_EQ(target.requests().back().head_size, kRequestHeadLimit);
    }
  }
}

// Through a proxy a plain-HTTP request goes in absolute form, with the
// proxy's own headers: counted as the proxy receives it, and refused past
// the limit there too.
TEST_F(HttpClientTest, HeadsThroughAProxy) {
  TestServer proxy(TestServer::Options{.plain_http = true});
  const std::string target = "http://wickctl-target.invalid:8080";
  for (const std::string& proxy_url : {proxy.url(), "http://pu:pp@127.0.0.1:" + std::to_string(proxy.port())}) {
    SCOPED_TRACE(proxy_url);
    setenv("http_proxy", proxy_url.c_str(), 1);
    auto built = build_https_client(target, "wkt_t", std::nullopt, std::chrono::seconds(20));
    unsetenv("http_proxy");
    ASSERT_TRUE(built.ok()) << built.error().to_string();
    const ApiRequest request(HttpMethod::Get, "/x");
    const std::size_t proxy_bytes = proxy_head_bytes(target + "/x", proxy_url);
    ApiRequest at_limit = padded(request, target, kRequestHeadLimit - proxy_bytes);
    auto sent = (*built)->send(at_limit);
    ASSERT_TRUE(sent.ok()) << sent.error().to_string();
    EXPECT_EQ(proxy.requests().back().target, target + "/x");
    EXPECT_EQ(proxy.requests().back().head_size, kRequestHeadLimit);
    at_limit.headers.back().second += "p";
    auto refused = (*built)->send(at_limit);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().to_string(), "GET " + target +
                                               "/x: the request head is 131073 bytes, longer than the 131072 bytes "
                                               "the HTTP library sends whole");
  }
}

// A path that holds a secret goes to the server as it is, and every message
// of its exchange shows the path's shown form instead.
TEST_F(HttpClientTest, MessagesShowTheShownPath) {
  server.on("GET", "/t/wka_SECRET/lost", dropped_connection());
  server.on("GET", "/t/wka_SECRET/large", json_reply(200, std::string(100, 'l')));
  auto http = client(server.url());
  const auto shown = [](const std::string& tail, std::uint64_t limit) {
    ApiRequest request(HttpMethod::Get, "/t/wka_SECRET/" + tail);
    request.shown_path = "/t/<token>/" + tail;
    request.reply_limit = limit;
    return request;
  };
  const std::pair<ApiRequest, std::string> cases[] = {
      {shown("lost", kJsonReplyLimit), "GET " + server.url() + "/t/<token>/lost"},
      {shown("large", 10), "GET " + server.url() + "/t/<token>/large"},
      {shown("bad", kJsonReplyLimit), "GET " + server.url() + "/t/<token>/bad"},
  };
  for (auto [request, line] : cases) {
    if (request.path.ends_with("bad")) request.headers = {{"x-a", "\n"}};
    auto result = http->send(request);
    ASSERT_FALSE(result.ok()) << line;
    EXPECT_EQ(result.error().chain().front(), line);
    EXPECT_EQ(result.error().to_string().find("SECRET"), std::string::npos) << result.error().to_string();
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/t/wka_SECRET/lost");
}

// A body is refused as soon as it passes its request's limit, whether the
// server announced its length or sends it without end, and whatever the
// status; the connection is then given up, not the client.
TEST_F(HttpClientTest, ReplyBodiesAreBoundedWhileTheyArrive) {
  const std::uint64_t kMiB = 1 << 20;
  server.on("GET", "/at", json_reply(200, std::string(1000, 'a')));
  server.on("GET", "/over", json_reply(200, std::string(1001, 'o')));
  server.on("GET", "/refusal", json_reply(500, std::string(1001, 'e')));
  server.on("GET", "/large", json_reply(200, std::string(2 * kMiB + 1, 'l')));
  server.on("GET", "/endless", ScriptedReply{200, {}, std::string(4096, '['), ScriptedReply::Fault::EndlessBody});
  ScriptedReply streamed = json_reply(200, std::string(40001, 's'));
  streamed.chunked = true;
  server.on("GET", "/streamed", streamed);
  auto http = client(server.url());
  struct Case {
    std::string target;
    std::uint64_t limit;
    std::string error;  // "" when it passes
    std::size_t size;   // of the body that passes
  };
  const std::vector<Case> cases = {
      {"/at", 1000, "", 1000},
      {"/over", 1000, "the reply body is larger than 1000 bytes", 0},
      {"/refusal", 1000, "the reply body is larger than 1000 bytes", 0},
      {"/endless", 1000, "the reply body is larger than 1000 bytes", 0},
      // No length announced: the bytes as they arrive meet the bound.
      {"/streamed", 40001, "", 40001},
      {"/streamed", 40000, "the reply body is larger than 40000 bytes", 0},
      {"/large", 3 * kMiB, "", 2 * kMiB + 1},
      {"/endless", 3 * kMiB, "the reply body is larger than 3 MiB", 0},
  };
  for (const auto& c : cases) {
    ApiRequest request(HttpMethod::Get, c.target);
    request.reply_limit = c.limit;
    auto response = http->send(request);
    if (c.error.empty()) {
      ASSERT_TRUE(response.ok()) << c.target << ": " << response.error().to_string();
      EXPECT_EQ(response->body.size(), c.size) << c.target;
      continue;
    }
    ASSERT_FALSE(response.ok()) << c.target;
    EXPECT_EQ(response.error().to_string(), "GET " + server.url() + c.target + ": " + c.error);
    EXPECT_NE(response.error().cause<ReplyTooLarge>(), nullptr) << c.target;
  }
  EXPECT_TRUE(http->send(ApiRequest(HttpMethod::Get, "/at")).ok());
}

// A server that takes the connection and never answers: each exchange ends
// at the client's timeout (shortened here from its 300 s), and the API
// client, which sent the GET three times, says so and over how long, not
// only how the last attempt ended. The reply is held for as long as the
// server runs, so only the timeout ends an exchange, however slow the
// machine.
TEST_F(HttpClientTest, AServerThatNeverAnswersEndsAtTheTimeout) {
  ScriptedReply silent = json_reply(200, "{}");
  silent.hold = std::make_shared<ReplyHold>();
  server.on("GET", "/api/v1/hosts", silent);
  // Long enough for a loaded machine to connect and send within it (at
  // 150 ms, some attempts there never reached the server).
  const std::chrono::milliseconds limit(400);
  auto built = build_https_client(server.url(), "wkt_t", test_pki().ca.cert(), limit);
  ASSERT_TRUE(built.ok()) << built.error().to_string();
  // The waits between attempts count without being slept.
  ApiClient api(*built, [](std::chrono::milliseconds) {});
  auto result = api.call(get_request("/api/v1/hosts"), ValueRead{});
  ASSERT_FALSE(result.ok());
  const std::regex expected(
      "tried 3 times over ([0-9]+\\.[0-9]) s: GET https://127\\.0\\.0\\.1:[0-9]+/api/v1/hosts: (.+)");
  const std::string text = result.error().to_string();
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(text, parts, expected)) << text;
  // curl words the timeout after how far the last attempt got: waiting for
  // the reply, or, on a loaded machine, still within the handshake. It counts
  // whole milliseconds and may stop a tick before the limit.
  const std::string last_attempt = parts[2].str();
  EXPECT_TRUE(std::regex_search(last_attempt, std::regex("timed out|timeout"))) << text;
  std::smatch figure;
  if (std::regex_search(last_attempt, figure, std::regex("after ([0-9]+) (?:milliseconds|ms)"))) {
    EXPECT_GE(std::stoi(figure[1].str()), limit.count() - 10) << text;
  }
  // The 0.5 s and 1 s waits count although not slept, and each of the
  // three attempts lasted about its limit: at least 2.7 s in all, less the
  // ticks curl may stop early. Without the waits it would be 1.2 s; how
  // much more a loaded machine takes is its own.
  const double total_s = std::stod(parts[1].str());
  EXPECT_GE(total_s, 1.9) << text;
  // Every attempt opens a connection of its own. On a loaded machine the
  // timeout may fall before the server has read a request, or within the
  // handshake, so connections are counted rather than requests: all three
  // were made before the client gave up, and the server takes each in
  // turn, however long its threads wait for a core.
  EXPECT_EQ(server.wait_for_connections(3), 3);
  EXPECT_LE(server.requests().size(), 3u);
}

TEST_F(HttpClientTest, ServerMadeOfSlashesLeavesTheBarePath) {
  auto http = client("///");
  EXPECT_EQ(http->transport_base_url(), "");
  auto result = http->send(ApiRequest(HttpMethod::Get, "/api/v1/me"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().chain().front(), "GET /api/v1/me");
}

TEST_F(HttpClientTest, TrustAnchorsAreAddedToTheSystemStore) {
  TestServer other(TestServer::Options{test_pki().other_server, std::nullopt});
  const auto& pki = test_pki();
  struct Case {
    std::string name;
    std::optional<std::string> system_store;  // SSL_CERT_FILE
    std::optional<std::filesystem::path> extra;
    bool ours_verifies;
    bool other_verifies;
  };
  const std::vector<Case> cases = {
      {"extra CA only", pki.other_ca.cert().string(), std::nullopt, false, true},
      {"system and extra CA", pki.other_ca.cert().string(), pki.ca.cert(), true, true},
      {"neither", write_temp("empty-store.pem", "").string(), std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    ScopedEnv store{{"SSL_CERT_FILE", c.system_store}, {"SSL_CERT_DIR", "/nonexistent"}};
    auto http = client("https://localhost:" + std::to_string(server.port()), "wkt_t", c.extra);
    auto ours = http->send(ApiRequest(HttpMethod::Get, "/x"));
    EXPECT_EQ(ours.ok(), c.ours_verifies) << c.name;
    if (!ours.ok()) {
      EXPECT_NE(ours.error().to_string().find("certificate"), std::string::npos) << c.name;
      EXPECT_NE(ours.error().cause<CertificateRefused>(), nullptr) << c.name;
    }
    auto http_other = client(other.url(), "wkt_t", c.extra);
    EXPECT_EQ(http_other->send(ApiRequest(HttpMethod::Get, "/x")).ok(), c.other_verifies) << c.name;
  }
}

// A directory of CA certificates with their hash links made by `openssl
// rehash`, as the system's certificate directory has them; `hashed` false
// leaves the links out.
std::filesystem::path ca_directory(const std::string& name, const std::filesystem::path& ca, bool hashed) {
  const auto dir = scratch() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(ca, dir / "installed-ca.pem");
  if (hashed) {
    const std::string command = "openssl rehash '" + dir.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return dir;
}

TEST_F(HttpClientTest, SystemCertificatesFromAHashedDirectory) {
  TestServer other(TestServer::Options{test_pki().other_server, std::nullopt});
  const auto& pki = test_pki();
  const auto hashed = ca_directory("hashed", pki.other_ca.cert(), true);
  const auto unhashed = ca_directory("unhashed", pki.other_ca.cert(), false);
  struct Case {
    std::string name;
    std::filesystem::path system_dir;        // SSL_CERT_DIR
    std::optional<std::string> system_file;  // SSL_CERT_FILE
    std::optional<std::filesystem::path> extra;
    bool ours_verifies;
    bool other_verifies;
  };
  const std::vector<Case> cases = {
      {"CA found through its hash link", hashed, std::nullopt, std::nullopt, false, true},
      {"hashed directory and extra CA", hashed, std::nullopt, pki.ca.cert(), true, true},
      {"a bundle named on purpose is read too", hashed, pki.ca.cert().string(), std::nullopt, true, true},
      // Without hash links the directory finds nothing; the system's own
      // bundle, read instead, holds neither test CA.
      {"no hash links", unhashed, std::nullopt, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    ScopedEnv store{{"SSL_CERT_DIR", c.system_dir.string()}, {"SSL_CERT_FILE", c.system_file}};
    auto ours = client("https://localhost:" + std::to_string(server.port()), "wkt_t", c.extra)
                    ->send(ApiRequest(HttpMethod::Get, "/x"));
    EXPECT_EQ(ours.ok(), c.ours_verifies) << c.name;
    auto theirs = client(other.url(), "wkt_t", c.extra)->send(ApiRequest(HttpMethod::Get, "/x"));
    EXPECT_EQ(theirs.ok(), c.other_verifies) << c.name << ": " << (theirs.ok() ? "" : theirs.error().to_string());
  }
}

// What the store holds before any chain is checked: with a hashed directory
// nothing of the system's is parsed up front, only the extra anchors.
TEST(TlsConfigTest, SystemBundleParsedOnlyWithoutAHashedDirectory) {
  const auto& pki = test_pki();
  const auto hashed = ca_directory("hashed-count", pki.other_ca.cert(), true);
  const std::string bundle = pki.other_ca.cert().string();
  struct Case {
    std::string name;
    std::string system_dir;
    std::optional<std::string> system_file;
    int loaded;  // certificates in the store after the set-up; -1: the system's bundle
  };
  const std::vector<Case> cases = {
      {"hashed directory: only the extra anchor", hashed.string(), std::nullopt, 1},
      {"no hashed directory: the system's bundle", "/nonexistent", std::nullopt, -1},
      {"no hashed directory: the bundle too", "/nonexistent", bundle, 2},
      {"bundle named on purpose beside a hashed directory", hashed.string(), bundle, 2},
      {"SSL_CERT_FILE naming the system's own bundle", hashed.string(), X509_get_default_cert_file(), 1},
  };
  auto tls = configure_tls(pki.ca.cert(), std::nullopt);
  ASSERT_TRUE(tls.ok());
  for (const auto& c : cases) {
    ScopedEnv store{{"SSL_CERT_DIR", c.system_dir}, {"SSL_CERT_FILE", c.system_file}};
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    ASSERT_TRUE(install_tls_config(*tls, ctx.get()));
    const int loaded = sk_X509_OBJECT_num(X509_STORE_get0_objects(SSL_CTX_get_cert_store(ctx.get())));
    if (c.loaded >= 0) {
      EXPECT_EQ(loaded, c.loaded) << c.name;
    } else if (std::filesystem::exists(X509_get_default_cert_file())) {
      EXPECT_GT(loaded, 1) << c.name;
    }
  }
}

TEST_F(HttpClientTest, UnusableCaFiles) {
  const auto missing = scratch() / "no-such-ca.pem";
  const auto no_cert = write_temp("no-cert.pem", "just text\n");
  const auto bad_pem = write_temp("bad.pem", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n");
  // A FIFO that nobody writes to reads as empty at once.
  const auto fifo = scratch() / "fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    std::string starts_with;
  };
  const std::vector<Case> cases = {
      {missing, "reading " + missing.string() + ": No such file or directory"},
      {scratch(), "reading " + scratch().string() + ": Is a directory"},
      {no_cert, no_cert.string() + " holds no PEM certificate"},
      {bad_pem, bad_pem.string() + " holds no PEM certificate: "},
      {"/dev/zero", "reading /dev/zero: file is larger than 1 MiB"},
      {fifo, fifo.string() + " holds no PEM certificate"},
  };
  for (const auto& c : cases) {
    auto built = build_https_client("https://h", "wkt_t", c.path);
    ASSERT_FALSE(built.ok()) << c.path;
    EXPECT_EQ(built.error().to_string().rfind(c.starts_with, 0), 0u) << built.error().to_string();
  }
  // A bundle with text around its certificates is fine.
  std::ifstream in(test_pki().ca.cert());
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(
      build_https_client("https://h", "wkt_t", write_temp("with-text.pem", "# our CA\n" + pem + "\nend\n")).ok());
  // Only certificates count in a CA bundle: a key block there is not decoded.
  const std::string odd_key = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
  EXPECT_TRUE(build_https_client("https://h", "wkt_t", write_temp("with-key.pem", odd_key + pem)).ok());
  std::filesystem::remove(fifo);
}

TEST_F(HttpClientTest, ClientCertificates) {
  const auto& pki = test_pki();
  TestServer mtls(TestServer::Options{pki.server, pki.ca.cert()});
  auto http = client(std::nullopt, std::nullopt);
  ApiRequest request(HttpMethod::Get, "/agent/v1/config");
  request.agent = AgentEndpoint{mtls.url(), ClientCertPaths{pki.client.cert, pki.client.key}};
  auto with_cert = http->send(request);
  ASSERT_TRUE(with_cert.ok()) << with_cert.error().to_string();
  EXPECT_EQ(mtls.requests().at(0).client_subject, "/CN=client");

  ApiRequest without = request;
  without.agent->client_cert.reset();
  auto refused = http->send(without);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().chain().front(), "GET " + mtls.url() + "/agent/v1/config");

  const auto missing = scratch() / "no-such-key.pem";
  struct Case {
    ClientCertPaths pair;
    std::string starts_with;
  };
  const std::vector<Case> cases = {
      {{pki.client.cert, missing}, "reading " + missing.string() + ": "},
      {{"/dev/zero", pki.client.key}, "reading /dev/zero: file is larger than 1 MiB"},
      {{pki.client.cert, pki.server.key}, "the client certificate and key: "},
      {{pki.client.key, pki.client.key}, "the client certificate and key: no certificate found"},
      {{pki.client.cert, pki.client.cert}, "the client certificate and key: no private key found"},
  };
  for (const auto& c : cases) {
    ApiRequest bad = request;
    bad.agent->client_cert = c.pair;
    auto result = http->send(bad);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().to_string().rfind(c.starts_with, 0), 0u) << result.error().to_string();
  }
}

TEST_F(HttpClientTest, ProxiesFromTheEnvironment) {
  const std::string dead = "http://127.0.0.1:9";  // nothing listens there
  struct Case {
    std::string name;
    std::vector<std::pair<const char*, std::optional<std::string>>> env;
    bool direct;
  };
  const std::vector<Case> cases = {
      {"no proxy", {}, true},
      {"HTTPS_PROXY", {{"HTTPS_PROXY", dead}}, false},
      {"https_proxy", {{"https_proxy", dead}}, false},
      {"empty HTTPS_PROXY counts as unset", {{"HTTPS_PROXY", ""}, {"https_proxy", dead}}, false},
      {"http_proxy is for http URLs", {{"http_proxy", dead}}, true},
      {"ALL_PROXY", {{"ALL_PROXY", dead}}, false},
      {"all_proxy", {{"all_proxy", dead}}, false},
      {"NO_PROXY exempts the host", {{"HTTPS_PROXY", dead}, {"NO_PROXY", "127.0.0.1"}}, true},
      {"no_proxy exempts the host", {{"ALL_PROXY", dead}, {"no_proxy", "127.0.0.1"}}, true},
  };
  for (const auto& c : cases) {
    // The variables are read when the client is built.
    for (const auto& [name, value] : c.env) setenv(name, value->c_str(), 1);
    auto http = client(server.url());
    for (const auto& [name, value] : c.env) unsetenv(name);
    EXPECT_EQ(http->send(ApiRequest(HttpMethod::Get, "/x")).ok(), c.direct) << c.name;
  }
}

TEST(UrlForDisplayTest, DropsUserInformation) {
  EXPECT_EQ(url_for_display("https://user:pass@host:8443/p@x?q=@"), "https://host:8443/p@x?q=@");
  EXPECT_EQ(url_for_display("https://a@b@host"), "https://host");
  EXPECT_EQ(url_for_display("https://host/a@b"), "https://host/a@b");
  EXPECT_EQ(url_for_display("/api/v1/me"), "/api/v1/me");
}

}  // namespace
}  // namespace wick
