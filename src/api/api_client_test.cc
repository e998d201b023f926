/*
 * Tests the API client at two levels. Most tests script a fake transport with replies and
 * failures, make the call, then compare the result with the requests the fake recorded and the
 * waits the client asked for; two more repeat the main rules against an HTTPS test server. The
 * fixture ties the client's sleeper and clock to one test clock, so waits take no real time and
 * the durations in error texts are exact. Outcomes are consumed in the order they were queued, so
 * they must be queued before the call that meets them. The last two tests cover the helpers for
 * path encoding and header lookup.
 */
#include "api/api_client.h"

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "api/api_error.h"
#include "api/http_client.h"
#include "api/request_head.h"
#include "api/server_unreachable.h"
#include "api/testing/fake_transport.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock that moves only when told: by the waits the client asks of its
// sleeper, and by the exchanges of a TimedTransport.
struct TestClock {
  // Starts at the clock's epoch. Only differences between two readings reach the error texts, so
  // the starting point does not matter.
  TimePoint now{};

  // The returned function holds a pointer to this object and reads `now` at each call. The
  // TestClock must therefore stay in place and outlive any client that was given the reader.
  ApiClient::Clock reader() {
    return [this] { return now; };
  }
};

// A transport whose every exchange takes `each` on the test clock.
class TimedTransport final : public HttpTransport {
 public:
  // Takes a share of the fake but only a reference to the clock, so the test must declare the
  // clock before the client that uses this transport.
  TimedTransport(std::shared_ptr<FakeTransport> fake, TestClock& clock, milliseconds each)
      : fake_(std::move(fake)), clock_(clock), each_(each) {}
  std::optional<std::string> transport_base_url() const override { return fake_->transport_base_url(); }
  // Moves the clock before handing the request on, so an exchange that ends in a failure costs the
  // same time as one that is answered. The method can be const and still advance the clock because
  // `clock_` is a reference.
  Result<ApiResponse> send(ApiRequest request) const override {
    clock_.now += each_;
    return fake_->send(std::move(request));
  }

 private:
  std::shared_ptr<FakeTransport> fake_;
  TestClock& clock_;
  milliseconds each_;
};

// The members are initialised in the order they are declared, and `client` takes its transport
// from `fake` and its clock from `clock`, so it has to stay last. Its sleeper notes the wait in
// `waits` and moves the clock by the same amount, which makes a wait visible both as a list entry
// and as elapsed time.
class ApiClientTest : public ::testing::Test {
 protected:
  // `client` keeps its own share of this first transport. Assigning a new fake here does not
  // redirect it, so tests that do so build another ApiClient from the new one.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  std::vector<milliseconds> waits;
  TestClock clock;
  ApiClient client{fake,
                   [this](milliseconds d) {
                     waits.push_back(d);
                     clock.now += d;
                   },
                   clock.reader()};

  // The targets of the requests sent through the present fake, oldest first. They add up over a
  // whole test, so a test that loops over cases has to skip those of earlier rounds.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : fake->sent()) out.push_back(r.path);
    return out;
  }
};

ApiRequest post(std::string path) { return ApiRequest(HttpMethod::Post, std::move(path)); }

// Three 503 replies are queued for each request. One that may be repeated uses all three and still
// ends with a 503 reply, not an error, because send_with_retry returns the last reply whatever its
// status; one that may not stops after the first. The cases also fix how the token collections are
// recognised: by the start of the path, so "/api/v1/tokensets" is sent once like "/api/v1/tokens",
// while the shorter "/api/v1/token" is tried three times.
TEST_F(ApiClientTest, WhichRequestsAreRetriedAfter503) {
  struct Case {
    std::string name;
    ApiRequest request;
    int attempts;
    bool idempotency_key;
  };
  // Being an agent request bars only the POST from being repeated. The GET changes nothing on the
  // server and keeps its three attempts.
  ApiRequest agent_get(HttpMethod::Get, "/agent/v1/telegraf/config");
  agent_get.agent = AgentEndpoint{};
  ApiRequest agent_post = post("/agent/v1/vector/enroll");
  agent_post.agent = AgentEndpoint{};
  const std::vector<Case> cases = {
      {"GET", ApiRequest(HttpMethod::Get, "/api/v1/hosts"), 3, false},
      {"agent GET", agent_get, 3, false},
      {"POST", post("/api/v1/change-sets"), 3, true},
      {"agent POST", agent_post, 1, false},
      {"token POST", post("/api/v1/tokens"), 1, false},
      {"POST below tokens", post("/api/v1/tokens/abc/revoke"), 1, false},
      {"POST to a longer word", post("/api/v1/tokensets"), 1, false},
      {"enrollment-token POST", post("/api/v1/enrollment-tokens"), 1, false},
      {"POST to /api/v1/token", post("/api/v1/token"), 3, true},
      {"PUT", ApiRequest(HttpMethod::Put, "/api/v1/x"), 1, false},
      {"PATCH", ApiRequest(HttpMethod::Patch, "/api/v1/x"), 1, false},
      {"DELETE", ApiRequest(HttpMethod::Delete, "/api/v1/x"), 1, false},
  };
  for (const auto& c : cases) {
    // A fresh fake for each case: a request sent once leaves two of its 503 replies unread, and
    // the next case would otherwise start with them.
    fake = std::make_shared<FakeTransport>();
    ApiClient quick(fake, [](milliseconds) {});
    fake->reply(503).reply(503).reply(503);
    auto response = quick.send_with_retry(c.request);
    ASSERT_TRUE(response.ok()) << c.name;
    EXPECT_EQ(response->status, 503) << c.name;
    const auto sent = fake->sent();
    EXPECT_EQ(static_cast<int>(sent.size()), c.attempts) << c.name;
    // The client works on its own copy of the request, so an added key can be seen only in what
    // the transport recorded. The key is expected exactly where a POST may be repeated; a GET is
    // repeated without one.
    EXPECT_EQ(find_header(sent[0].headers, "idempotency-key").has_value(), c.idempotency_key) << c.name;
  }
}

// Mixes both reasons for a repeat, a lost connection and a 503, within one call. The key must
// survive both, since a server can recognise the second and third POST as the first one only by an
// unchanged key.
TEST_F(ApiClientTest, RetriedPostKeepsOneRandomKey) {
  fake->fail("connection reset").reply(503).reply(201, R"({"id":"x"})");
  auto result = client.call(json_request(HttpMethod::Post, "/api/v1/change-sets", Json{{"title", "t"}}), ValueRead{});
  ASSERT_TRUE(result.ok()) << result.error().to_string();
  const auto sent = fake->sent();
  ASSERT_EQ(sent.size(), 3u);
  const auto key = find_header(sent[0].headers, "idempotency-key");
  ASSERT_TRUE(key.has_value());
  // The form of a random (version 4) UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(*key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << *key;
  for (const auto& r : sent) EXPECT_EQ(find_header(r.headers, "idempotency-key"), key);
  EXPECT_EQ(sent[0].body, R"({"title":"t"})");
  EXPECT_EQ(find_header(sent[0].headers, "content-type"), "application/json");

  // A second call is a new operation even with the same method and path, so it must get a key of
  // its own; with the old key a server could take it for a repeat of the first.
  fake->reply(200);
  ASSERT_TRUE(client.call(json_request(HttpMethod::Post, "/api/v1/change-sets", Json::object()), ValueRead{}).ok());
  EXPECT_NE(find_header(fake->sent().back().headers, "idempotency-key"), key);
}

// The caller's key is found whatever the case of its name. One header in each recorded request
// shows that no second key was added beside it, on the first attempt or on the repeat.
TEST_F(ApiClientTest, OwnIdempotencyKeyKeptInAnyCase) {
  ApiRequest request = post("/api/v1/change-sets");
  request.headers.emplace_back("Idempotency-KEY", "mine");
  fake->reply(503).reply(200);
  ASSERT_TRUE(client.send_with_retry(request).ok());
  for (const auto& r : fake->sent()) {
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>("Idempotency-KEY", "mine")));
  }
}

// The waits come between attempts only: 500 ms after the first failure, 1000 ms after the second,
// none after the third, which ends the call. The fake's exchanges take no time, so the total is
// 0.5 + 1.0 = 1.5 s.
TEST_F(ApiClientTest, LostConnectionsWaitHalfASecondThenOne) {
  fake->fail("first").fail("second").fail("third");
  auto result = client.call(get_request("/api/v1/me"), ValueRead{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(), "tried 3 times over 1.5 s: third");
  EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(500), milliseconds(1000)}));
}

// Whatever ended a request that was sent more than once (a lost
// connection, a timeout, a refused certificate), the error says how many
// attempts over how long: the transport's own text tells of the last one.
// The time is that of the exchanges, as the client's clock measured them,
// and the waits between them. A request that could not be sent at all is
// not sent again.
TEST_F(ApiClientTest, EveryRetriedTransportFailureSaysItsAttempts) {
  // A retry-after of 0 removes the wait after that reply, so what is left in the totals below
  // comes from the exchanges and the waits after lost connections.
  const HeaderList at_once = {{"retry-after", "0"}};
  struct Case {
    const char* name;
    HttpMethod method;
    // Queues the case's outcomes on the transport made for it. The lambdas that use `at_once` hold
    // it by reference, which is fine because they run within this test.
    std::function<void(FakeTransport&)> outcomes;
    // How long each exchange takes on the client's clock.
    milliseconds exchange;
    std::string error;
    std::size_t sent;
  };
  // The first total is 3 x 300 s of exchanges plus waits of 0.5 s and 1 s, so 901.5 s. After a 503
  // that asks for no wait, the lost second attempt waits 1 s, not 0.5 s: the wait follows the
  // number of the attempt, not the number of lost connections. With exchanges of 0.2 s that makes
  // 3 x 0.2 + 1.0 = 1.6 s. The PUT may be repeated after its 429 but not after the lost
  // connection, so it ends at two attempts.
  const std::vector<Case> cases = {
      {"a timeout, three times", HttpMethod::Get,
       [](FakeTransport& t) {
         for (int i = 0; i < 3; ++i) t.fail("Operation timed out after 300000 milliseconds with 0 bytes received");
       },
       milliseconds(300'000),
       "tried 3 times over 901.5 s: Operation timed out after 300000 milliseconds with 0 bytes received", 3},
      {"a 503, then lost connections", HttpMethod::Get,
       [&](FakeTransport& t) { t.reply(503, "", at_once).fail("lost").fail("lost again"); }, milliseconds(0),
       "tried 3 times over 1.0 s: lost again", 3},
      {"a 503, then lost connections, each exchange taking 0.2 s", HttpMethod::Get,
       [&](FakeTransport& t) { t.reply(503, "", at_once).fail("lost").fail("lost again"); }, milliseconds(200),
       "tried 3 times over 1.6 s: lost again", 3},
      {"a PUT sent again after a 429, then lost", HttpMethod::Put,
       [&](FakeTransport& t) { t.reply(429, "", at_once).fail("lost"); }, milliseconds(0),
       "tried 2 times over 0.0 s: lost", 2},
      {"a PUT sent once", HttpMethod::Put, [](FakeTransport& t) { t.fail("lost"); }, milliseconds(300'000), "lost", 1},
      {"a GET that could not be sent at all", HttpMethod::Get,
       [](FakeTransport& t) { t.fail(Error("no server: run `wickctl login --server URL`")); }, milliseconds(0),
       "no server: run `wickctl login --server URL`", 1},
  };
  for (const Case& c : cases) {
    auto transport = std::make_shared<FakeTransport>();
    c.outcomes(*transport);
    // A clock of its own for each case. The sleeper and the transport both move it, so waits and
    // exchanges add up on the same clock that the client reads.
    TestClock timed;
    ApiClient quick(
        std::make_shared<TimedTransport>(transport, timed, c.exchange), [&timed](milliseconds d) { timed.now += d; },
        timed.reader());
    auto result = quick.send_with_retry(ApiRequest(c.method, "/api/v1/x"));
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().to_string(), c.error) << c.name;
    EXPECT_EQ(transport->sent().size(), c.sent) << c.name;
  }
}

// A server that cannot be reached: the last attempt's error with how many
// attempts there were over how long (the waits: the fake's exchanges take
// no time on the test's clock). A request sent once has no count.
TEST_F(ApiClientTest, AnUnreachableServerIsReportedWithItsAttempts) {
  // The error wraps a ServerUnreachable value, not just its text, so that the check below can ask
  // for the cause by type.
  const Error refused(ServerUnreachable("Failed to connect to h port 1: Couldn't connect to server"));
  fake->fail(refused).fail(refused).fail(refused);
  auto result = client.call(get_request("/api/v1/me"), ValueRead{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(),
            "tried 3 times over 1.5 s: Failed to connect to h port 1: Couldn't connect to server");
  // Adding the count and the time to the text must not lose the typed cause, or callers could no
  // longer tell an unreachable server from other failures.
  EXPECT_NE(result.error().cause<ServerUnreachable>(), nullptr);

  // A POST to the token collection is not repeated after a transport failure, so one scripted
  // failure is enough and its text comes back without a count.
  fake->fail(refused);
  auto once = client.send_with_retry(post("/api/v1/tokens"));
  ASSERT_FALSE(once.ok());
  EXPECT_EQ(once.error().to_string(), "Failed to connect to h port 1: Couldn't connect to server");
}

// The limits differ by kind, 3 attempts for lost connections and 503, 5 for 429, but they are
// compared with the same count. Here the 503 arrives as the third attempt and is returned at once,
// though it is the first 503.
TEST_F(ApiClientTest, OneAttemptCounterForEveryKindOfRetry) {
  fake->fail("lost").fail("lost").reply(503);
  auto response = client.send_with_retry(ApiRequest(HttpMethod::Get, "/api/v1/me"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 503);
  EXPECT_EQ(fake->sent().size(), 3u);

  fake = std::make_shared<FakeTransport>();
  ApiClient again(fake, [](milliseconds) {});
  // The two lost connections use up two of the five attempts a 429 allows, so only three 429
  // replies are met. The 200 at the end of the queue must stay unread; reaching it would mean that
  // the count had started again.
  fake->fail("lost").fail("lost").reply(429).reply(429).reply(429).reply(200);
  response = again.send_with_retry(ApiRequest(HttpMethod::Get, "/api/v1/me"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 429);
  EXPECT_EQ(fake->sent().size(), 5u);
}

// Uses a token POST because it is not repeated for any other reason: a 429 says the request was
// turned away, so even this one may be sent again. Of the six replies queued, five are used, with
// four waits between them.
TEST_F(ApiClientTest, TooManyRequestsRetriedForAnyRequest) {
  for (int i = 0; i < 6; ++i) fake->reply(429);
  auto response = client.send_with_retry(post("/api/v1/tokens"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 429);
  EXPECT_EQ(fake->sent().size(), 5u);
  EXPECT_EQ(waits.size(), 4u);

  // The sixth 429 from above is still in the queue, so the DELETE meets two of them before its
  // 204, which is within the five attempts.
  fake->reply(429).reply(204);
  response = client.send_with_retry(ApiRequest(HttpMethod::Delete, "/api/v1/hosts/h"));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 204);
}

// The header is read as whole seconds with an optional plus sign, and the wait is capped at 10 s:
// "3" gives 3000 ms, "30" gives 10000 ms. What cannot be read this way (a date, a fraction, a
// minus sign, a leading space, no digits) counts like a missing header and gives 1 s. The two long
// numbers are the largest 64-bit value, which is read and then capped, and one more, which
// overflows and so falls back to 1 s.
TEST_F(ApiClientTest, RetryAfterWaits) {
  struct Case {
    std::optional<std::string> header;
    std::optional<milliseconds> wait;  // nullopt: no wait at all
  };
  const std::vector<Case> cases = {
      {"3", milliseconds(3000)},
      {"30", milliseconds(10000)},
      {"+2", milliseconds(2000)},
      {"-1", milliseconds(1000)},
      {"1.5", milliseconds(1000)},
      {"Wed, 21 Oct 2015 07:28:00 GMT", milliseconds(1000)},
      {"", milliseconds(1000)},
      {" 3", milliseconds(1000)},
      {"+", milliseconds(1000)},
      {"18446744073709551615", milliseconds(10000)},
      {"18446744073709551616", milliseconds(1000)},
      {std::nullopt, milliseconds(1000)},
      {"0", std::nullopt},
  };
  for (const auto& c : cases) {
    // The fixture's list is shared by all rounds, and each comparison is with the waits of one
    // call.
    waits.clear();
    HeaderList headers;
    if (c.header) headers.emplace_back("retry-after", *c.header);
    fake->reply(503, "", headers).reply(200);
    ASSERT_TRUE(client.call(get_request("/api/v1/me"), ValueRead{}).ok());
    if (c.wait) {
      EXPECT_EQ(waits, std::vector<milliseconds>{*c.wait}) << c.header.value_or("(none)");
    } else {
      // For "0" the sleeper is not called at all; a recorded wait of 0 ms would fail here.
      EXPECT_TRUE(waits.empty());
    }
  }
}

// A PUT is not repeated after a 503, so the refusal becomes an ApiError after one request. The
// error is looked up by type because callers read its status rather than its text.
TEST_F(ApiClientTest, CheckedSendTurnsRefusalsIntoApiErrors) {
  fake->reply(503, R"({"title":"Unavailable"})");
  auto result = client.send_checked(ApiRequest(HttpMethod::Put, "/api/v1/x"));
  ASSERT_FALSE(result.ok());
  const ApiError* error = result.error().cause<ApiError>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->status, 503);
  EXPECT_EQ(fake->sent().size(), 1u);

  // A 2xx body comes back as it was sent. Here "ok" is not JSON, which does not matter until a
  // reader such as those given to `call` looks at it.
  fake->reply(200, "ok");
  result = client.send_checked(ApiRequest(HttpMethod::Put, "/api/v1/x"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->body, "ok");
}

// A 401 is the API token's refusal only when the request carried it: an
// agent request carries an enrollment or agent token of its own.
TEST_F(ApiClientTest, A401RefusesTheApiTokenOnlyWhenItWasSent) {
  ApiRequest agent(HttpMethod::Post, "/agent/v1/telegraf/enroll");
  agent.agent = AgentEndpoint{};
  struct Case {
    const char* name;
    ApiRequest request;
    std::uint16_t status;
    bool refused;
  };
  const Case cases[] = {
      {"a server request, 401", ApiRequest(HttpMethod::Get, "/api/v1/me"), 401, true},
      {"a server request, 403", ApiRequest(HttpMethod::Get, "/api/v1/me"), 403, false},
      {"an agent request, 401", agent, 401, false},
  };
  for (const Case& c : cases) {
    fake->reply(c.status, R"({"title":"No"})");
    auto result = client.send_checked(c.request);
    ASSERT_FALSE(result.ok()) << c.name;
    const ApiError* error = result.error().cause<ApiError>();
    ASSERT_NE(error, nullptr) << c.name;
    EXPECT_EQ(error->api_token_refused, c.refused) << c.name;
  }
}

// ValueRead accepts any body. An empty one is null, a single JSON document is its value, and the
// rest becomes a string: "1 2" holds two documents, so it is text as a whole. Bytes that are not
// UTF-8 are replaced by U+FFFD, as for the lone 0xC3 before "(", because a JSON string must be
// valid UTF-8.
TEST_F(ApiClientTest, ReplyBodiesAsJson) {
  struct Case {
    std::string name;
    std::uint16_t status;
    std::string body;
    Json want;
  };
  const std::vector<Case> cases = {
      {"204 empty is null", 204, "", nullptr}, {"object", 200, R"({"b":1,"a":[true]})", Json{{"a", {true}}, {"b", 1}}},
      {"plain text", 200, "hello", "hello"},   {"invalid UTF-8 text", 200, "a\xC3(", "a\xEF\xBF\xBD("},
      {"two documents", 200, "1 2", "1 2"},
  };
  for (const auto& c : cases) {
    fake->reply(c.status, c.body);
    auto got = client.call(get_request("/x"), ValueRead{});
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// Checks that a request carries only what it was given: the DELETE has neither a body nor headers,
// so no empty JSON body or content type is added on the way.
TEST_F(ApiClientTest, MethodsAndBodies) {
  fake->reply(200).reply(200).reply(200);
  ASSERT_TRUE(client.call(json_request(HttpMethod::Patch, "/p", Json{{"a", 1}}), ValueRead{}).ok());
  ASSERT_TRUE(client.call(ApiRequest(HttpMethod::Delete, std::string("/d")), ValueRead{}).ok());
  ASSERT_TRUE(client.get_bytes("/b").ok());
  const auto sent = fake->sent();
  EXPECT_EQ(sent[0].method, HttpMethod::Patch);
  EXPECT_EQ(sent[0].body, R"({"a":1})");
  EXPECT_EQ(sent[1].method, HttpMethod::Delete);
  EXPECT_FALSE(sent[1].body.has_value());
  EXPECT_TRUE(sent[1].headers.empty());
  EXPECT_EQ(sent[2].method, HttpMethod::Get);

  // The length is passed because the text starts with a NUL byte, which would otherwise end it.
  // get_bytes must return both bytes, including 0xff, which the JSON readers would replace.
  fake->reply(200, std::string("\x00\xff", 2));
  auto bytes = client.get_bytes("/b");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, std::string("\x00\xff", 2));
}

// Only a 404 means "not there". A 403 stays an error, since taking it for absence would let a
// command go on as if the object could be created or ignored.
TEST_F(ApiClientTest, OptionalReads) {
  fake->reply(404, R"({"title":"Not Found"})");
  auto missing = client.get_optional("/api/v1/hosts/x");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  fake->reply(200, "{}");
  auto present = client.get_optional("/api/v1/hosts/x");
  ASSERT_TRUE(present.ok());
  EXPECT_EQ(*present, Json::object());

  fake->reply(403, R"({"title":"Forbidden"})");
  auto forbidden = client.get_optional("/api/v1/hosts/x");
  ASSERT_FALSE(forbidden.ok());
  EXPECT_EQ(forbidden.error().to_string(), "403 Forbidden");

  // What a command reads by its members is there or not: a page in its
  // place is neither.
  fake->reply(200, "<html>Sign in</html>");
  auto unreadable = client.get_optional("/api/v1/hosts/x");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().to_string(), "the reply to GET /api/v1/hosts/x is not a JSON object");
}

// ObjectRead wants an object; DocumentRead any JSON value, and
// null for a write answered without a body.
TEST_F(ApiClientTest, RepliesReadAsAnObjectOrAsJson) {
  struct Case {
    HttpMethod method;
    std::string body;
    std::string as_object;    // the value compactly, or the error
    std::string as_document;  // the same
  };
  const std::string get_no_object = "the reply to GET /x is not a JSON object";
  const std::string get_no_json = "the reply to GET /x is not JSON";
  // 200 levels against a bound of 127. The 128th bracket is the first one too many, which is the
  // column the error names.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string too_deep = "the reply to GET /x: parse error at line 1, column 128: nesting deeper than 127 levels";
  // An empty body is refused for a GET but reads as null for a POST under DocumentRead, since a
  // write may be answered without a body and a read may not. Too deep a body gives the same error
  // under both readers: the depth is reported in place of "not JSON" or "not a JSON object".
  const std::vector<Case> cases = {
      {HttpMethod::Get, R"({"a":1})", R"({"a":1})", R"({"a":1})"},
      {HttpMethod::Get, "[1]", get_no_object, "[1]"},
      {HttpMethod::Get, R"("ok")", get_no_object, R"("ok")"},
      {HttpMethod::Get, "null", get_no_object, "null"},
      {HttpMethod::Get, "<html>Sign in</html>", get_no_object, get_no_json},
      {HttpMethod::Get, R"({"a":)", get_no_object, get_no_json},
      {HttpMethod::Get, "", get_no_object, get_no_json},
      {HttpMethod::Get, deep, too_deep, too_deep},
      {HttpMethod::Post, "", "the reply to POST /x is not a JSON object", "null"},
      {HttpMethod::Delete, "<html>Sign in</html>", "the reply to DELETE /x is not a JSON object",
       "the reply to DELETE /x is not JSON"},
  };
  for (const Case& c : cases) {
    // The reply is queued inside this loop because each call uses one up, and both readers must
    // see the same body.
    for (const bool document : {false, true}) {
      fake->reply(200, c.body);
      const ApiRequest request(c.method, "/x");
      const Result<Json> reply = document ? client.call(request, DocumentRead{}) : client.call(request, ObjectRead{});
      const std::string& want = document ? c.as_document : c.as_object;
      EXPECT_EQ(reply ? to_json_compact(*reply) : reply.error().to_string(), want) << c.body << " " << document;
    }
  }
}

// The old body is dropped, not merged. The compact text has its members sorted by name ("z" was
// given first, "a" comes out first) and leaves both the slash and the non-ASCII letter unescaped.
TEST_F(ApiClientTest, WithJsonBodyReplacesTheBody) {
  ApiRequest request(HttpMethod::Put, "/x");
  request.body = "old";
  request = with_json_body(std::move(request), Json{{"z", "é/"}, {"a", nullptr}});
  EXPECT_EQ(request.body, R"({"a":null,"z":"é/"})");
  EXPECT_EQ(request.headers, (HeaderList{{"content-type", "application/json"}}));
}

// The second page tests two rules at once: it has no items and adds none, and its cursor is an
// empty text, which still names a page and is sent as "cursor=". Only the null on the third page
// ends the listing. "total" comes from that last page. The path already has a query, so the limit
// is joined with "&", and the cursor "a/b c" is sent percent-encoded.
TEST_F(ApiClientTest, ListAllGathersEveryPage) {
  fake->reply(200, R"({"items":[1,2],"next_cursor":"a/b c"})")
      .reply(200, R"({"next_cursor":""})")
      .reply(200, R"({"items":[3],"next_cursor":null,"total":3})");
  auto all = client.list_all("/api/v1/hosts?selector=x");
  ASSERT_TRUE(all.ok()) << all.error().to_string();
  EXPECT_EQ(*all, (Json{{"items", {1, 2, 3}}, {"next_cursor", nullptr}, {"total", 3}}));
  EXPECT_EQ(paths(), (std::vector<std::string>{
                         "/api/v1/hosts?selector=x&limit=1000",
                         "/api/v1/hosts?selector=x&limit=1000&cursor=a%2Fb%20c",
                         "/api/v1/hosts?selector=x&limit=1000&cursor=",
                     }));
}

// list_each hands on each item as its page is read; a page the one-pass
// reader gives up on midway is read again whole, after a restart.
TEST_F(ApiClientTest, ListEachHandsOnItemsPageByPage) {
  class Recorded final : public StreamedItems {
   public:
    void begin_page() override { events.push_back("page"); }
    void add(Json&& item) override { events.push_back(to_json_compact(item)); }
    // After this call the items of the current page arrive again from its first one, so a receiver
    // that keeps items has to drop those it took since the last begin_page.
    void restart_page() override { events.push_back("again"); }
    std::vector<std::string> events;
  } items;
  // The number 1e-400 is too small for a double and makes the one-pass reader give up after it has
  // handed on the 3. The events then show "again", followed by the whole page: 3, 0.0 and 4. The
  // page before it, already finished, is not repeated.
  fake->reply(200, R"({"items":[1,{"a":2}],"next_cursor":"c"})").reply(200, R"({"items":[3,1e-400,4],"total":3})");
  auto rest = client.list_each("/api/v1/hosts", items);
  ASSERT_TRUE(rest.ok()) << rest.error().to_string();
  // The last page has no next_cursor, yet the result holds one set to null, so callers find the
  // member whichever way the listing ended.
  EXPECT_EQ(*rest, (Json{{"next_cursor", nullptr}, {"total", 3}}));
  EXPECT_EQ(items.events, (std::vector<std::string>{"page", "1", R"({"a":2})", "page", "3", "again", "3", "0.0", "4"}));
}

// A page's cursor is a text naming the next page, or null (or absent) on
// the last; a cursor of any other kind names no page, and ending the
// listing there would pass its first pages off as all of it.
TEST_F(ApiClientTest, ListAllRefusesACursorOfAnotherKind) {
  const std::string refused =
      "the reply to GET /api/v1/teams?limit=1000 has a next_cursor that is neither a JSON string nor null";
  struct Case {
    const char* cursor;  // as the page gives it; nullptr for none
    bool ends;
  };
  const Case cases[] = {
      {"null", true},  {nullptr, true},  {"7", false},  {"1.5", false},      {"-1", false},
      {"true", false}, {"false", false}, {"[]", false}, {R"(["c"])", false}, {R"({"next":"c"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor == nullptr ? "(none)" : c.cursor);
    fake = std::make_shared<FakeTransport>();
    // The member is left out altogether for a null pointer, which is a different page from one
    // whose cursor is the JSON null; both must end the listing.
    fake->reply(200,
                std::string(R"({"items":[1])") + (c.cursor ? std::string(R"(,"next_cursor":)") + c.cursor : "") + "}");
    auto all = ApiClient(fake).list_all("/api/v1/teams");
    // One request in both outcomes: a good last page asks for no more, and a bad cursor is not
    // turned into text and sent.
    EXPECT_EQ(fake->sent().size(), 1u);
    if (c.ends) {
      ASSERT_TRUE(all.ok()) << all.error().to_string();
      EXPECT_EQ(*all, (Json{{"items", {1}}, {"next_cursor", nullptr}}));
    } else {
      ASSERT_FALSE(all.ok());
      EXPECT_EQ(all.error().to_string(), refused);
    }
  }
}

// An error on a later page fails the whole listing. The item of the first page is not returned,
// since the caller could not tell a part from the whole, and the error is the server's own,
// without the "listing" prefix.
TEST_F(ApiClientTest, ListAllEdges) {
  fake->reply(200, R"({"items":[1],"next_cursor":"c"})").reply(500, R"({"title":"boom"})");
  auto failed = client.list_all("/api/v1/teams");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().to_string(), "500 boom");
}

// A listing is read by its members; a page of another shape would read as
// an empty listing and pass for success.
TEST_F(ApiClientTest, ListAllRefusesPagesThatAreNoObjects) {
  const std::string first = "the reply to GET /api/v1/teams?limit=1000";
  // One level more than the reader's bound of 127, so the 128th bracket is refused.
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  struct Case {
    const char* name;
    std::vector<std::string> bodies;
    std::string error;
  };
  const Case cases[] = {
      {"a proxy's HTML page", {"<html><body>Service busy</body></html>"}, first + " is not a JSON object"},
      {"invalid JSON", {R"({"items":[1],)"}, first + " is not a JSON object"},
      {"an array", {"[1]"}, first + " is not a JSON object"},
      {"an empty body", {""}, first + " is not a JSON object"},
      {"a later page",
       {R"({"items":[1],"next_cursor":"c/2"})", "null"},
       "the reply to GET /api/v1/teams?limit=1000&cursor=c%2F2 is not a JSON object"},
      {"nested past the bound", {deep}, first + ": parse error at line 1, column 128: nesting deeper than 127 levels"},
  };
  for (const Case& c : cases) {
    // Each case reads all the bodies it queues, the last one being the page that fails, so nothing
    // is left over for the next case on the shared fake.
    for (const std::string& body : c.bodies) fake->reply(200, body);
    auto all = client.list_all("/api/v1/teams");
    ASSERT_FALSE(all.ok()) << c.name;
    EXPECT_EQ(all.error().to_string(), c.error) << c.name;
  }
}

// One rule for the items of a listing, whether its pages are followed or
// its one reply is read: an array, or none (null or absent), which lists
// nothing; items of any other kind are a reply that cannot be read, not an
// empty listing.
TEST_F(ApiClientTest, ListingItemsAreAnArrayOrNone) {
  struct Case {
    std::string body;
    std::string items;  // the items read, compactly; empty for the error
  };
  // A float below the double range makes the one-pass reader give up and
  // the whole value read instead: the two must agree.
  const std::string underflowing_float = R"(,"n":1e-400})";
  const Case cases[] = {
      {R"({"items":[1,{"a":2}]})", R"([1,{"a":2}])"},
      {"{}", "[]"},
      {R"({"items":null})", "[]"},
      {R"({"items":"x"})", ""},
      {R"({"items":{"0":1}})", ""},
      {R"({"items":0})", ""},
      {R"({"items":false})", ""},
      {R"({"items":[1])" + underflowing_float, "[1]"},
      {R"({"items":{"0":1})" + underflowing_float, ""},
      {R"({"items":null)" + underflowing_float, "[]"},
  };
  // The same body is queued once for each way of reading it. The two errors differ only in the
  // path they name, because list_all adds its page limit to the query.
  for (const Case& c : cases) {
    fake->reply(200, c.body);
    const Result<Json> all = client.list_all("/x");
    fake->reply(200, c.body);
    const Result<Json> one = client.call(get_request("/x"), ListingRead{});
    if (c.items.empty()) {
      EXPECT_EQ(all ? to_json_compact(*all) : all.error().to_string(),
                "the reply to GET /x?limit=1000 has items that are not a JSON array")
          << c.body;
      EXPECT_EQ(one ? to_json_compact(*one) : one.error().to_string(),
                "the reply to GET /x has items that are not a JSON array")
          << c.body;
      continue;
    }
    ASSERT_TRUE(all.ok() && one.ok()) << c.body;
    EXPECT_EQ(to_json_compact((*all)["items"]), c.items) << c.body;
    const Json& items = member_or_null(*one, "items");
    // list_all always builds an array, but a single reply keeps its null or absent "items" as it
    // was. Both are written as "[]" here so that one expected text serves the two.
    EXPECT_EQ(items.is_null() ? "[]" : to_json_compact(items), c.items) << c.body;
  }
}

// Text replies stay text; only JSON the reader refuses for its depth fails.
TEST_F(ApiClientTest, ReplyNestedPastTheBoundFailsWithTheReadersError) {
  // Deeper than the bound, but the "x" makes it no JSON at all, so it is returned as text rather
  // than refused for its depth.
  const std::string brackets = std::string(200, '[') + "x";
  fake->reply(200, brackets);
  auto text = client.call(get_request("/x"), ValueRead{});
  ASSERT_TRUE(text.ok()) << "brackets that are no JSON are text";
  EXPECT_EQ(*text, brackets);

  fake->reply(200, std::string(127, '[') + std::string(127, ']'));
  EXPECT_TRUE(client.call(get_request("/x"), ValueRead{}).ok()) << "at the bound";

  // The object is the first level, so the last of the 127 arrays opens level 128. It stands after
  // the five characters of {"a": and 126 other brackets, hence column 132.
  fake->reply(200, R"({"a":)" + std::string(127, '[') + std::string(127, ']') + "}");
  auto deep = client.call(json_request(HttpMethod::Post, "/api/v1/things", Json::object()), ValueRead{});
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().to_string(),
            "the reply to POST /api/v1/things: parse error at line 1, column 132: nesting deeper than 127 levels");
}

// Without a page limit the first request is the caller's path unchanged. The cursor is then the
// first parameter added, joined with "&" where the path has a query and with "?" where it has
// none.
TEST_F(ApiClientTest, ListAllWithoutPageLimitKeepsThePathsQuery) {
  struct Case {
    const char* path;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"/api/v1/change-sets/c1/files?include_content=false",
       {"/api/v1/change-sets/c1/files?include_content=false",
        "/api/v1/change-sets/c1/files?include_content=false&cursor=n%2F2"}},
      {"/api/v1/teams", {"/api/v1/teams", "/api/v1/teams?cursor=n%2F2"}},
  };
  for (const Case& c : cases) {
    fake->reply(200, R"({"items":[1],"next_cursor":"n/2"})").reply(200, R"({"items":[2]})");
    // The fake keeps the requests of earlier cases, so only those sent after this point are
    // compared.
    const std::size_t before = paths().size();
    auto all = client.list_all(c.path, std::nullopt);
    ASSERT_TRUE(all.ok()) << c.path << ": " << all.error().to_string();
    EXPECT_EQ((*all)["items"], Json::array({1, 2})) << c.path;
    const std::vector<std::string> sent = paths();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), c.sent)
        << c.path;
  }
}

// The cursor that comes back is not the previous one but the one before it, so comparing
// neighbours would miss the loop. It is noticed when the third page is read, and no fourth request
// is made.
TEST_F(ApiClientTest, ListAllStopsOnARepeatedCursor) {
  fake->reply(200, R"({"items":[1],"next_cursor":"c"})")
      .reply(200, R"({"items":[2],"next_cursor":"d"})")
      .reply(200, R"({"items":[3],"next_cursor":"c"})");
  auto result = client.list_all("/api/v1/hosts");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(), "listing /api/v1/hosts: the server repeated the page cursor \"c\"");
  EXPECT_EQ(fake->sent().size(), 3u);

  // A long cursor is told apart from another of the same start and size,
  // and quoted by its start.
  const std::string long_cursor(100'000, 'x');
  // The same length as the long cursor and different only in its last byte. It must count as new,
  // so the failure comes with the third page, where the first cursor returns.
  const std::string other = long_cursor.substr(1) + "y";
  fake = std::make_shared<FakeTransport>();
  for (const std::string& cursor : {long_cursor, other, long_cursor}) {
    fake->reply(200, R"({"items":[1],"next_cursor":")" + cursor + R"("})");
  }
  auto repeated = ApiClient(fake).list_all("/api/v1/hosts");
  ASSERT_FALSE(repeated.ok());
  EXPECT_EQ(repeated.error().to_string(), "listing /api/v1/hosts: the server repeated the page cursor \"" +
                                              std::string(256, 'x') + "\"... (100000 bytes)");
  EXPECT_EQ(fake->sent().size(), 3u);
}

// A cursor is counted as the page request would carry it, percent-encoded,
// before that request is made: one that would make a target past the
// longest head is refused without building it, and names the cursor by its
// start and size.
TEST_F(ApiClientTest, ListAllRefusesACursorPastTheHeadBeforeBuildingIt) {
  // What the second request's target holds before the cursor, 32 bytes. The limit of 131072 bytes
  // leaves 131040 for the encoded cursor: 131040 letters, or 43680 slashes at three bytes each.
  // One letter more makes a target of 131073 bytes, one slash more a target of 131075.
  const std::string prefix = "/api/v1/hosts?limit=1000&cursor=";
  const std::size_t room = kRequestHeadLimit - prefix.size();
  struct Case {
    std::string name;
    std::string cursor;
    bool refused;
  };
  const Case cases[] = {
      {"slashes, each three bytes encoded, up to the head's length", std::string(room / 3, '/'), false},
      {"one slash more", std::string(room / 3 + 1, '/'), true},
      {"letters, each one byte, up to the head's length", std::string(room, 'a'), false},
      {"one letter more", std::string(room + 1, 'a'), true},
  };
  for (const Case& c : cases) {
    fake = std::make_shared<FakeTransport>();
    fake->reply(200, R"({"items":[1],"next_cursor":")" + c.cursor + R"("})").reply(200, R"({"items":[2]})");
    auto result = ApiClient(fake).list_all("/api/v1/hosts");
    // A refused cursor leaves only the first page's request on record; the second reply is there
    // for the cursors that fit.
    EXPECT_EQ(fake->sent().size(), c.refused ? 1u : 2u) << c.name;
    if (!c.refused) {
      EXPECT_TRUE(result.ok()) << c.name << ": " << result.error().to_string();
      continue;
    }
    ASSERT_FALSE(result.ok()) << c.name;
    // Each case's cursor repeats a single character, so the first one tells whether its encoding
    // is three times as long or the same length.
    const std::size_t encoded = c.cursor.front() == '/' ? 3 * c.cursor.size() : c.cursor.size();
    EXPECT_EQ(result.error().to_string(), "listing /api/v1/hosts: the page cursor \"" + c.cursor.substr(0, 256) +
                                              "\"... (" + std::to_string(c.cursor.size()) +
                                              " bytes) makes a request target of " +
                                              std::to_string(prefix.size() + encoded) +
                                              " bytes, longer than the 131072 bytes the HTTP library sends whole")
        << c.name;
  }
}

// A page's body as the fake serves it: `n` as its item, the next cursor
// "c{n+1}" unless it is the last.
std::string numbered_page(int n, bool last) {
  // For example, n = 1 gives {"items":[1],"next_cursor":"c2"}, and as the last page
  // {"items":[1],"next_cursor":null}.
  return R"({"items":[)" + std::to_string(n) + R"(],"next_cursor":)" +
         (last ? std::string("null") : "\"c" + std::to_string(n + 1) + "\"") + "}";
}

TEST_F(ApiClientTest, ListAllIsBounded) {
  // 32 bytes. A last page is just as long while the numbers have one digit, since null and a
  // quoted cursor such as "c2" both take four characters. The byte bounds below rely on this: two
  // pages are exactly 2 x 32 = 64 bytes.
  const std::size_t page_bytes = numbered_page(1, false).size();
  struct Case {
    std::string name;
    int pages_served;  // the last one ends the listing
    ListingLimits limits;
    std::size_t requests;
    std::string error;  // "" when it must pass
  };
  // The two bounds stop at different moments. The page count is checked before a request, so with
  // 3 pages allowed the fourth is not asked for. The bytes of a page are known only when it has
  // arrived, so with 64 bytes allowed the third page is still fetched and then takes the sum to
  // 96. Reaching either bound exactly is allowed.
  const std::vector<Case> cases = {
      {"as many pages as allowed", 3, {.pages = 3}, 3, ""},
      {"one page more is not asked for", 4, {.pages = 3}, 3, "listing /api/v1/hosts: more than 3 pages"},
      {"bytes at the bound", 2, {.bytes = 2 * page_bytes}, 2, ""},
      {"bytes past the bound",
       3,
       {.bytes = 2 * page_bytes},
       3,
       "listing /api/v1/hosts: the pages add up to more than " + std::to_string(2 * page_bytes) + " bytes"},
  };
  for (const auto& c : cases) {
    fake = std::make_shared<FakeTransport>();
    for (int n = 1; n <= c.pages_served; ++n) fake->reply(200, numbered_page(n, n == c.pages_served));
    auto result = ApiClient(fake).list_all("/api/v1/hosts", ApiClient::kListPageLimit, c.limits);
    EXPECT_EQ(fake->sent().size(), c.requests) << c.name;
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().to_string();
      EXPECT_EQ((*result)["items"].size(), static_cast<std::size_t>(c.pages_served)) << c.name;
      continue;
    }
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().to_string(), c.error) << c.name;
  }
  // The limits used by callers that pass none; the second is 268435456 bytes.
  const ListingLimits defaults;
  EXPECT_EQ(defaults.pages, 10'000u);
  EXPECT_EQ(defaults.bytes, 256u << 20);
}

// The limit travels with the request, so the recorded requests show it without sending a large
// body. A download has a default of its own that the caller can replace, while a JSON read uses
// another.
TEST_F(ApiClientTest, DownloadsHaveTheirOwnLimit) {
  fake->reply(200, "bytes").reply(200, "bytes").reply(200, "{}");
  ASSERT_TRUE(client.get_bytes("/a").ok());
  ASSERT_TRUE(client.get_bytes("/b", 4096).ok());
  ASSERT_TRUE(client.call(get_request("/c"), ValueRead{}).ok());
  const auto sent = fake->sent();
  EXPECT_EQ(sent.at(0).reply_limit, kDownloadReplyLimit);
  EXPECT_EQ(sent.at(1).reply_limit, 4096u);
  EXPECT_EQ(sent.at(2).reply_limit, kJsonReplyLimit);
}

// A server that never stops: new cursors without end, a body without end.
// Both end the command, and an oversized body is not fetched again.
TEST(ApiClientOverHttpsTest, EndlessPagesAndBodiesEnd) {
  TestServer server;
  // Answers any page from its cursor alone: with "cursor=c7" the number after the 8 characters of
  // "cursor=c" is 7, and the page names "c8" next. The first request has no cursor and is page 1.
  // No cursor repeats, so only the page bound can end this listing.
  server.on_prefix("GET", "/api/v1/hosts?limit=1000", [](const RecordedRequest& request) {
    const auto cursor = request.target.find("cursor=c");
    const int n = cursor == std::string::npos ? 1 : std::stoi(request.target.substr(cursor + 8));
    return json_reply(200, numbered_page(n, false));
  });
  server.on("GET", "/archive", ScriptedReply{200, {}, std::string(4096, 'z'), ScriptedReply::Fault::EndlessBody});
  auto http = build_http_client(server.url(), "wkt_t", test_pki().ca.cert());
  ASSERT_TRUE(http.ok()) << http.error().to_string();
  std::vector<milliseconds> waits;
  // The sleeper only records, so a wait that should not happen shows up in the list instead of
  // slowing the test.
  ApiClient client(*http, [&](milliseconds d) { waits.push_back(d); });

  auto hosts = client.list_all("/api/v1/hosts", ApiClient::kListPageLimit, {.pages = 50});
  ASSERT_FALSE(hosts.ok());
  EXPECT_EQ(hosts.error().to_string(), "listing /api/v1/hosts: more than 50 pages");
  EXPECT_EQ(server.requests().size(), 50u);

  auto archive = client.get_bytes("/archive", 10000);
  ASSERT_FALSE(archive.ok());
  EXPECT_EQ(archive.error().to_string(), "GET " + server.url() + "/archive: the reply body is larger than 10000 bytes");
  // One request more than the 50 pages. A GET would be sent again after a transport failure, so
  // this also shows that an oversized body does not count as one; asking again would only bring
  // the same body.
  EXPECT_EQ(server.requests().size(), 51u);
  EXPECT_TRUE(waits.empty());
}

// The same rules over a real connection: a lost connection, a refusal and a
// cursor that needs encoding.
TEST(ApiClientOverHttpsTest, RetriesAndPages) {
  TestServer server;
  // The first attempt loses its connection and the second is answered, so the client must repeat
  // the POST over a new exchange with the same key and body.
  server.on("POST", "/api/v1/change-sets", {dropped_connection(), json_reply(201, R"({"id":"c1"})")});
  server.on("GET", "/api/v1/hosts?limit=1000", json_reply(200, R"({"items":[1],"next_cursor":"p/2 +"})"));
  // The scripted target is the encoded form of "p/2 +". A cursor sent with a bare "+" or "/" would
  // not match it and would be answered with a 404.
  server.on("GET", "/api/v1/hosts?limit=1000&cursor=p%2F2%20%2B",
            {json_reply(429, "{}", {{"retry-after", "0"}}), json_reply(200, R"({"items":[2]})")});
  auto http = build_http_client(server.url(), "wkt_t", test_pki().ca.cert());
  ASSERT_TRUE(http.ok()) << http.error().to_string();
  std::vector<milliseconds> waits;
  ApiClient client(*http, [&](milliseconds d) { waits.push_back(d); });

  auto created = client.call(json_request(HttpMethod::Post, "/api/v1/change-sets", Json{{"title", "t"}}), ValueRead{});
  ASSERT_TRUE(created.ok()) << created.error().to_string();
  EXPECT_EQ(*created, (Json{{"id", "c1"}}));
  auto hosts = client.list_all("/api/v1/hosts");
  ASSERT_TRUE(hosts.ok()) << hosts.error().to_string();
  EXPECT_EQ((*hosts)["items"], Json::array({1, 2}));

  const auto requests = server.requests();
  // Two for the POST, one for the first page and two for the second page, whose first answer was
  // the 429.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].header("idempotency-key"), requests[1].header("idempotency-key"));
  EXPECT_EQ(requests[1].body, R"({"title":"t"})");
  EXPECT_EQ(requests[1].header("content-type"), "application/json");
  // The wait after the lost connection is the only one; the 429 asked for 0 seconds, which calls
  // for no wait.
  EXPECT_EQ(waits, std::vector<milliseconds>{milliseconds(500)});

  auto missing = client.call(get_request("/api/v1/hosts/none"), ValueRead{});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().to_string(), "404 test server: no reply scripted for GET /api/v1/hosts/none");
}

// Letters, digits and * - . _ stay as they are; other bytes become %XX, so a two-byte letter turns
// into two escapes and a space into %20, not "+". A "%" is encoded too, which means that text
// already encoded must not be passed again. "." and ".." are encoded whole, because URL handling
// would otherwise take them for the current and the parent directory; "..." and "a.b" have no such
// meaning.
TEST(PathSegmentTest, Encoding) {
  struct Case {
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"AZaz09*-._", "AZaz09*-._"},
      {"a b+c", "a%20b%2Bc"},
      {"x/y~z?&=#%", "x%2Fy%7Ez%3F%26%3D%23%25"},
      {"é", "%C3%A9"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {"a.b", "a.b"},
      {"", ""},
      {std::string("\x00\x7f", 2), "%00%7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_path_segment(c.text), c.want) << c.text;
    // The size is worked out apart from the encoding, so that a length can be checked before the
    // text is built. The two must agree for any input.
    EXPECT_EQ(encoded_path_segment_size(c.text), c.want.size()) << c.text;
  }
}

// The first match wins, so the later "Retry-After" with 4 is not seen, and a name must match in
// full, not just at its start. Case is ignored for ASCII letters only: "X-é" finds "x-é", but
// "X-É" does not.
TEST(HeaderListTest, FindHeader) {
  const HeaderList headers = {{"retry-after", "3"}, {"x-é", "a"}, {"Retry-After", "4"}};
  EXPECT_EQ(find_header(headers, "Retry-After"), "3");
  EXPECT_EQ(find_header(headers, "RETRY-AFTER"), "3");
  EXPECT_EQ(find_header(headers, "retry-afte"), std::nullopt);
  EXPECT_EQ(find_header(headers, "X-é"), "a");
  EXPECT_EQ(find_header(headers, "X-É"), std::nullopt);
}

}  // namespace
}  // namespace wick
