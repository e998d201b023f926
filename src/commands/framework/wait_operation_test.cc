/*
 * Runs wait_operation against a scripted fake server. A case parses an accepted reply, queues the
 * replies its polls will get and makes one blocking call, then compares the returned JSON or
 * error, the requests sent and the text on standard error. Every case builds its own
 * FakeServerContext, so requests and text recorded by one case cannot leak into the next. The
 * tests cover the normal loop, the encoding of the id, and the three ways a wait fails: no usable
 * id, a poll without a readable state, and a poll the server refuses.
 */
#include "commands/framework/wait_operation.h"

#include <gtest/gtest.h>

#include "api/api_error.h"
#include "commands/testing/fake_server_context.h"
#include "core/json.h"

namespace wick {
namespace {

// One scripted answer to a poll. The polls receive these in the order of the vector.
struct Poll {
  std::uint16_t status;
  std::string body;
};

// A line is printed when it differs from the one before, and a final state prints none. In the
// import case the accepted reply prints "import queued" and the first poll repeats it silently.
// 0.5 prints "running: 50%" once for two polls, 1 prints "running: 100%", and "failed" ends the
// wait without a line. Percentages are rounded, so 0.337 reads 34%.
TEST(WaitOperation, PollsUntilFinalAndReportsChangedProgress) {
  struct Case {
    const char* name;
    std::string accepted;  // the 202 reply
    // Its size is also the number of requests expected, so a case with no polls proves that
    // nothing was sent.
    std::vector<Poll> polls;
    std::string final_state;
    std::string progress;  // standard error
  };
  const std::vector<Case> cases = {
      {"already succeeded: no poll, no line", R"({"id":"op1","state":"succeeded"})", {}, "succeeded", ""},
      {"already failed: returned, not an error", R"({"id":"op1","state":"failed"})", {}, "failed", ""},
      {"first line from the 202 reply itself",
       R"({"id":"op1","kind":"validate","state":"running","progress":0.25})",
       {{200, R"({"id":"op1","kind":"validate","state":"succeeded"})"}},
       "succeeded",
       "validate running: 25%\n"},
      {"unchanged lines are not repeated",
       R"({"id":"op1","kind":"import","state":"queued"})",
       {{200, R"({"id":"op1","kind":"import","state":"queued"})"},
        {200, R"({"id":"op1","kind":"import","state":"running","progress":0.5})"},
        {200, R"({"id":"op1","kind":"import","state":"running","progress":0.5})"},
        {200, R"({"id":"op1","kind":"import","state":"running","progress":1})"},
        {200, R"({"id":"op1","kind":"import","state":"failed"})"}},
       "failed",
       "import queued\nimport running: 50%\nimport running: 100%\n"},
      {"no kind: operation",
       R"({"id":"op1","state":"queued"})",
       {{200, R"({"id":"op1","state":"succeeded"})"}},
       "succeeded",
       "operation queued\n"},
      {"a 202 reply without a state: an empty one",
       R"({"id":"op1"})",
       {{200, R"({"id":"op1","state":"succeeded"})"}},
       "succeeded",
       "operation \n"},
      {"state names it does not know keep it polling",
       R"({"id":"op1","state":"queued"})",
       {{200, R"({"state":"Cancelled"})"}, {200, R"({"state":""})"}, {200, R"({"state":"failed"})"}},
       "failed",
       "operation queued\noperation Cancelled\noperation \n"},
      {"kind and state of other types read as absent",
       R"({"id":"op1","kind":7,"state":["running"],"progress":"50"})",
       {{200, R"({"state":"succeeded"})"}},
       "succeeded",
       "operation \n"},
      {"integer progress 1 is 100%",
       R"({"id":"op1","kind":"render","state":"running","progress":1})",
       {{200, R"({"state":"succeeded"})"}},
       "succeeded",
       "render running: 100%\n"},
      {"progress rounded to a whole number",
       R"({"id":"op1","kind":"render","state":"running","progress":0.337})",
       {{200, R"({"state":"succeeded"})"}},
       "succeeded",
       "render running: 34%\n"},
      {"final states compared whole and case-sensitively",
       R"({"id":"op1","state":"Succeeded"})",
       {{200, R"({"state":"succeeded "})"}, {200, R"({"state":"succeeded"})"}},
       "succeeded",
       "operation Succeeded\noperation succeeded \n"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // The replies are queued before the call because wait_operation returns only once the wait is
    // over.
    for (const Poll& p : c.polls) f.fake->reply(p.status, p.body);
    auto final = wait_operation(f.ctx, Json::parse(c.accepted));
    // A failed case must stop here, since the next check dereferences the result.
    ASSERT_TRUE(final) << c.name << ": " << final.error().to_string();
    EXPECT_EQ(member_or_null(*final, "state"), c.final_state) << c.name;
    // The whole text is compared, so a repeated line fails a case just as a missing one does.
    EXPECT_EQ(f.err.text(), c.progress) << c.name;
    EXPECT_EQ(f.out.text(), "") << c.name;
    // The id comes from the accepted reply: several poll replies carry no id, yet each request
    // still asks for op1.
    EXPECT_EQ(f.requests(), std::vector<std::string>(c.polls.size(), "GET /api/v1/operations/op1")) << c.name;
  }
}

// The id becomes one path segment: the blank turns into %20 and each slash into %2F, while the
// dots stay. With bare slashes, "a b/../c" would spread over several segments and could name
// another resource.
TEST(WaitOperation, PollsTheIdAsOnePathSegment) {
  FakeServerContext f;
  f.fake->reply(200, R"({"state":"succeeded"})");
  ASSERT_TRUE(wait_operation(f.ctx, Json::parse(R"({"id":"a b/../c","state":"running"})")));
  EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/operations/a%20b%2F..%2Fc"});
}

// The id is checked before the state, so even a reply that already says "succeeded" is refused
// without one. The message quotes the reply as compact JSON with its keys sorted, which is why
// "id" comes before "state" in the first case although the input has them the other way round.
TEST(WaitOperation, RefusesAReplyWithoutTextId) {
  struct Case {
    const char* reply;
    const char* message;
  };
  const Case cases[] = {
      {R"({"state": "running", "id": 7})", R"(no operation id in {"id":7,"state":"running"})"},
      {R"({"state": "succeeded"})", R"(no operation id in {"state":"succeeded"})"},
      {R"(null)", "no operation id in null"},
      {R"("queued")", R"(no operation id in "queued")"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    auto final = wait_operation(f.ctx, Json::parse(c.reply));
    ASSERT_FALSE(final) << c.reply;
    EXPECT_EQ(final.error().to_string(), c.message);
    // The refusal comes before the first request and before the first progress line.
    EXPECT_TRUE(f.requests().empty()) << c.reply;
    EXPECT_EQ(f.err.text(), "") << c.reply;
  }
}

// A poll whose reply has no state, or one that is no text, would poll
// forever: it ends the wait as a reply that cannot be read.
TEST(WaitOperation, APollWithoutATextStateEndsTheWait) {
  struct Case {
    const char* poll;
    // An absent state and a null one share a message; a number, an array or an object gets the
    // other one.
    const char* message;
  };
  const Case cases[] = {
      {R"({"id":"op1"})", "the reply to GET /api/v1/operations/op1 has no state"},
      {R"({"id":"op1","state":null})", "the reply to GET /api/v1/operations/op1 has no state"},
      {R"({"id":"op1","state":7})", "the reply to GET /api/v1/operations/op1 has a state that is not a text"},
      {R"({"state":["succeeded"]})", "the reply to GET /api/v1/operations/op1 has a state that is not a text"},
      {R"({"state":{"name":"failed"}})", "the reply to GET /api/v1/operations/op1 has a state that is not a text"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // The second reply is bait: a wait that wrongly went on would read "succeeded" from it and
    // return a value, failing the check below.
    f.fake->reply(200, c.poll).reply(200, R"({"state":"succeeded"})");
    auto final = wait_operation(f.ctx, Json::parse(R"({"id":"op1","kind":"import","state":"running"})"));
    ASSERT_FALSE(final) << c.poll;
    EXPECT_EQ(final.error().to_string(), c.message) << c.poll;
    EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/operations/op1"}) << c.poll;
    // This line comes from the accepted reply; the unreadable poll adds none.
    EXPECT_EQ(f.err.text(), "import running\n") << c.poll;
  }
}

// The first poll succeeds and the second answers 409, so the error arises in the middle of a wait,
// after progress was printed.
TEST(WaitOperation, AFailedPollEndsTheWaitWithItsError) {
  FakeServerContext f;
  f.fake->reply(200, R"({"kind":"import","state":"running"})")
      .reply(409, R"({"title":"Conflict","detail":"superseded"})");
  auto final = wait_operation(f.ctx, Json::parse(R"({"id":"op1","kind":"import","state":"queued"})"));
  ASSERT_FALSE(final);
  // The ApiError is looked up as the cause of the returned error, which lets a caller still read
  // the HTTP status.
  const ApiError* api = final.error().cause<ApiError>();
  // Must stop the test when null, because the status is read through the pointer next.
  ASSERT_NE(api, nullptr) << final.error().to_string();
  EXPECT_EQ(api->status, 409);
  // Lines printed before the failure stay, and the failed poll adds none.
  EXPECT_EQ(f.err.text(), "import queued\nimport running\n");
}

}  // namespace
}  // namespace wick
