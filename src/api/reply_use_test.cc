/*
 * Feeds hand-made 2xx replies to the readers and compares what comes out, as one line of text,
 * with a table of cases. The first test gives each body to both an object read and a confirmed
 * write, so that a row shows where the one fails and the other does not. The second varies status,
 * body and following for an operation's start. Values and errors go through the same text form, so
 * a case states its whole expectation as a string and no network or client is needed.
 */
#include "api/reply_use.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

ApiResponse response(std::uint16_t status, std::string body) {
  ApiResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Callers name Reply themselves, since it cannot be deduced through std::function from a lambda.
// An error gets the prefix "error: ", which sets it apart from a shown value.
template <typename Reply>
std::string outcome(const Result<Reply>& result, const std::function<std::string(const Reply&)>& shown) {
  return result ? shown(*result) : "error: " + result.error().to_string();
}

// One 2xx reply read for each use: a read needs its shape, a confirmed
// write takes any body, an operation to follow needs its id.
TEST(ReplyUse, EachUseReadsTheSameBodyItsOwnWay) {
  struct Case {
    std::string body;
    std::string as_object;
    // With one blank between them: "null {}" is an empty body, read as null, whose members are an
    // empty object.
    std::string as_write;  // the body, then the members
  };
  const Case cases[] = {
      {R"({"id":"a"})", R"({"id":"a"})", R"({"id":"a"} {"id":"a"})"},
      {"", "error: the reply to POST /x is not a JSON object", "null {}"},
      {"Created", "error: the reply to POST /x is not a JSON object", R"("Created" {})"},
      {"[1]", "error: the reply to POST /x is not a JSON object", "[1] {}"},
      {"\xff", "error: the reply to POST /x is not a JSON object", "\"\xEF\xBF\xBD\" {}"},
  };
  const RepliedRequest request{HttpMethod::Post, "/x"};
  for (const Case& c : cases) {
    const ApiResponse r = response(200, c.body);
    EXPECT_EQ(outcome<Json>(ObjectRead{}.read(r, request), [](const Json& j) { return to_json_compact(j); }),
              c.as_object)
        << c.body;
    EXPECT_EQ(outcome<WriteReply>(
                  ConfirmedWrite{}.read(r, request),
                  [](const WriteReply& w) { return to_json_compact(w.body()) + " " + to_json_compact(w.members()); }),
              c.as_write)
        << c.body;
  }
}

TEST(ReplyUse, AnOperationIsFollowedOnlyByItsId) {
  struct Case {
    std::uint16_t status;
    std::string body;
    bool follow;
    // A started operation that names no id gives "started " with its trailing blank, so the row
    // for an operation that is not followed expects exactly that.
    std::string outcome;  // "started {id}", "done {body}" or the error
  };
  const std::string cannot = ": the operation it started cannot be followed";
  // The brackets balance, so this is well-formed JSON and its depth of 200 is all a reader can
  // refuse it for.
  const std::string too_deep = std::string(200, '[') + std::string(200, ']');
  const Case cases[] = {
      {202, R"({"id":"op1"})", true, "started op1"},
      {202, R"({"id":"op1"})", false, "started op1"},
      {200, "", true, "done null"},
      {201, "Created", true, "done \"Created\""},
      {202, "", true, "error: the reply to POST /x has no id" + cannot},
      {202, "", false, "error: the reply to POST /x has no id" + cannot},
      {202, R"({"state":"queued"})", true, "error: the reply to POST /x has no id" + cannot},
      {202, R"({"state":"queued"})", false, "started "},
      {202, R"({"id":7})", true, "error: the reply to POST /x has an id that is not text: 7" + cannot},
      {202, R"({"id":".."})", true, "error: the reply to POST /x has the id \"..\", which names no object" + cannot},
      {202, "accepted", true, "error: the reply to POST /x is not JSON" + cannot},
      // Nested past the reader's bound it names no operation either; a read
      // of it, not an operation to follow, tells the depth.
      {202, too_deep, true, "error: the reply to POST /x is not JSON" + cannot},
      {202, "[]", true, "error: the reply to POST /x is not a JSON object" + cannot},
  };
  for (const Case& c : cases) {
    const auto read = OperationStart{.follow = c.follow}.read(response(c.status, c.body), {HttpMethod::Post, "/x"});
    // The id is shown for a started operation and the body for a finished write, so a row also
    // tells which of the two kinds was made.
    EXPECT_EQ(outcome<OperationReply>(read,
                                      [](const OperationReply& o) {
                                        return o.is_started() ? "started " + o.id()
                                                              : "done " + to_json_compact(o.body());
                                      }),
              c.outcome)
        << c.status << " " << c.body << " " << c.follow;
  }
}

}  // namespace
}  // namespace wick
