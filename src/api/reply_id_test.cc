#include "api/reply_id.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// An id names one object as a path segment: anything else in its place is
// refused, with what stands there.
TEST(ReplyId, TakenOnlyWhenItNamesOneObject) {
  struct Case {
    std::string reply;
    std::string outcome;  // the id, or the failure
  };
  const Case cases[] = {
      {R"({"id":"a1"})", "a1"},
      {R"({"id":"..."})", "..."},
      {R"({"id":".a"})", ".a"},
      {R"({"id":"a/.."})", "a/.."},
      {R"({})", "the reply to GET /me has no id"},
      {R"({"id":null})", "the reply to GET /me has no id"},
      {R"({"id":""})", "the reply to GET /me has no id"},
      {R"([{"id":"a1"}])", "the reply to GET /me has no id"},
      {R"({"id":7})", "the reply to GET /me has an id that is not text: 7"},
      {R"({"id":["a"]})", "the reply to GET /me has an id that is not text: [\"a\"]"},
      {R"({"id":[")" + std::string(300, 'x') + R"("]})",
       "the reply to GET /me has an id that is not text: [\"" + std::string(254, 'x') + "... (304 bytes)"},
      {R"({"id":"."})", "the reply to GET /me has the id \".\", which names no object"},
      {R"({"id":".."})", "the reply to GET /me has the id \"..\", which names no object"},
  };
  for (const Case& c : cases) {
    const Json reply = Json::parse(c.reply);
    const Result<std::string> id = reply_id(reply, HttpMethod::Get, "/me");
    EXPECT_EQ(id ? *id : id.error().to_string(), c.outcome) << c.reply;
    EXPECT_EQ(id_text(reply) != nullptr, static_cast<bool>(id)) << c.reply;
  }
}

}  // namespace
}  // namespace wick
