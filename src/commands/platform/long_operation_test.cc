/*
 * Drives send_long_operation against a fake server whose replies are queued beforehand, then
 * checks the result together with the requests that were recorded. Counting requests matters as
 * much as the result, since it shows whether an operation was polled. The cases vary the reply's
 * status, its body and the no_wait flag.
 */
#include "commands/platform/long_operation.h"

#include <gtest/gtest.h>

#include "api/api_error.h"
#include "commands/testing/fake_server_context.h"
#include "core/json.h"
#include "output/print.h"

namespace wick {
namespace {

// The status decides whether to wait, not the body: the same operation text is waited for as a 202
// and returned unchanged as a 200.
TEST(SendLongOperation, WaitsOnlyForA202WithoutNoWait) {
  struct Case {
    const char* name;
    std::uint16_t status;
    std::string body;
    bool no_wait;
    // The JSON expected back. An empty body and the bare text imported both give null, while the
    // same word in JSON quotes is a valid document and stays a string.
    Json result;
    bool awaited;
    std::vector<std::string> requests;
  };
  const std::string op = R"({"id":"op1","kind":"import","state":"queued"})";
  const std::vector<std::string> waited = {"POST /api/v1/platform/catalog/import", "GET /api/v1/operations/op1"};
  const std::vector<std::string> sent_only = {"POST /api/v1/platform/catalog/import"};
  const std::vector<Case> cases = {
      {"202 with id is waited for", 202, op, false, Json{{"state", "succeeded"}}, true, waited},
      {"--no-wait keeps the 202 reply", 202, op, true, Json::parse(op), false, sent_only},
      {"200 with an id is the reply", 200, op, false, Json::parse(op), false, sent_only},
      {"--no-wait keeps a 202 without an id", 202, R"({"state":"queued"})", true, Json{{"state", "queued"}}, false,
       sent_only},
      {"no body is a write made that sends no JSON", 200, "", false, Json(nullptr), false, sent_only},
      {"a text body sends no JSON either", 200, "imported", false, Json(nullptr), false, sent_only},
      {"a JSON string body is JSON sent", 200, R"("imported")", false, Json("imported"), false, sent_only},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    f.ctx.no_wait = c.no_wait;
    // The second reply is queued for every case, so a wait that should not happen would complete
    // and show up as an extra GET and a wrong awaited flag.
    f.fake->reply(c.status, c.body).reply(200, R"({"state":"succeeded"})");
    auto result = send_long_operation(f.ctx, ApiRequest(HttpMethod::Post, "/api/v1/platform/catalog/import"));
    // The message after << is evaluated only on failure, so a good result is never asked for its
    // error. ASSERT also stops the test before the result is dereferenced below.
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(result->reply, c.result) << c.name;
    EXPECT_EQ(result->awaited, c.awaited) << c.name;
    EXPECT_EQ(f.requests(), c.requests) << c.name;
  }
}

// An accepted operation is followed by the id of its reply: a reply that
// is not JSON, or has no id, cannot be, and is no success; with --no-wait
// nothing is followed.
TEST(SendLongOperation, A202WithoutAnIdToFollowFailsUnlessNotWaitedFor) {
  struct Case {
    std::string body;
    std::string why;
  };
  // Each reason is the middle part of the full error message. An empty id counts as missing, a
  // number is refused even though it could be printed, and \"..\" is refused because as a path
  // segment it would step upwards instead of naming an operation.
  const Case cases[] = {
      {"<html>accepted</html>", "is not JSON"},
      {R"(["op1"])", "is not a JSON object"},
      {R"({"state":"queued"})", "has no id"},
      {R"({"id":5,"state":"queued"})", "has an id that is not text: 5"},
      {R"({"id":"","state":"queued"})", "has no id"},
      {R"({"id":"..","state":"queued"})", "has the id \"..\", which names no object"},
  };
  for (const Case& c : cases) {
    for (const bool no_wait : {false, true}) {
      // A fresh context for each run keeps the requests recorded by one case out of the next.
      FakeServerContext f;
      f.ctx.no_wait = no_wait;
      f.fake->reply(202, c.body);
      auto result = send_long_operation(f.ctx, ApiRequest(HttpMethod::Post, "/api/v1/platform/catalog/import"));
      if (no_wait) {
        EXPECT_TRUE(result) << c.body << ": " << result.error().to_string();
        // EXPECT_TRUE lets the test go on after a failure, so the result is tested again before it
        // is read.
        if (result) EXPECT_FALSE(result->awaited) << c.body;
      } else {
        ASSERT_FALSE(result) << c.body;
        EXPECT_EQ(result.error().to_string(), "the reply to POST /api/v1/platform/catalog/import " + c.why +
                                                  ": the operation it started cannot be followed");
      }
      // One request in both modes: a reply that cannot be followed must not lead to a GET.
      EXPECT_EQ(f.requests(), std::vector<std::string>{"POST /api/v1/platform/catalog/import"}) << c.body;
    }
  }
}

// A 202 with no body names no operation: with --no-wait too, there is
// nothing to follow it by later.
TEST(SendLongOperation, AnEmpty202FailsWithOrWithoutNoWait) {
  for (const bool no_wait : {false, true}) {
    FakeServerContext f;
    f.ctx.no_wait = no_wait;
    f.fake->reply(202, "");
    auto result = send_long_operation(f.ctx, ApiRequest(HttpMethod::Post, "/api/v1/platform/catalog/import"));
    ASSERT_FALSE(result) << no_wait;
    EXPECT_EQ(
        result.error().to_string(),
        "the reply to POST /api/v1/platform/catalog/import has no id: the operation it started cannot be followed");
  }
}

// In JSON mode the queued operation itself is printed, and the confirmation text given to
// print_done appears on neither stream.
TEST(SendLongOperation, NoWaitInJsonModePrintsTheOperation) {
  FakeServerContext f;
  f.ctx.no_wait = true;
  f.ctx.json = true;
  f.fake->reply(202, R"({"id":"op1","state":"queued"})");
  auto result = send_long_operation(f.ctx, ApiRequest(HttpMethod::Post, "/api/v1/platform/catalog/import"));
  ASSERT_TRUE(result);
  auto status = print_done(f.ctx, result->reply, "imported");
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(f.out.text(), "{\n  \"id\": \"op1\",\n  \"state\": \"queued\"\n}\n");
  EXPECT_EQ(f.err.text(), "");
}

TEST(SendLongOperation, ARefusalIsTheApiError) {
  FakeServerContext f;
  f.fake->reply(422, R"({"title":"Unprocessable"})");
  auto result = send_long_operation(f.ctx, ApiRequest(HttpMethod::Post, "/api/v1/platform/catalog/import"));
  ASSERT_FALSE(result);
  // The cause is checked for null with ASSERT because the next line dereferences it.
  ASSERT_NE(result.error().cause<ApiError>(), nullptr);
  EXPECT_EQ(result.error().cause<ApiError>()->status, 422);
}

}  // namespace
}  // namespace wick
