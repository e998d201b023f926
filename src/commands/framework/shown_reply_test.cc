/*
 * Runs a table of reply bodies through post_shown, once for text output and once for JSON output,
 * and compares the value or error text with what that mode must give.
 */
#include "commands/framework/shown_reply.h"

#include <gtest/gtest.h>

#include "commands/testing/fake_server_context.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// What each mode accepts of a write's reply, by what the text output makes
// of it: the value compactly, or the error.
TEST(ShownReply, WhatEachModeAccepts) {
  struct Case {
    TextUse use;
    std::string body;
    // Expected without JSON mode; the next field is for JSON mode.
    std::string table;
    std::string json;
  };
  const std::string no_object = "the reply to POST /x is not a JSON object";
  const std::string no_json = "the reply to POST /x is not JSON";
  // Not JSON at all: a document read refuses it, an object read calls it no object, and kNothing
  // keeps it as a JSON string in text mode.
  const std::string page = "<html>Sign in</html>";
  // An empty body reads as null, so it passes wherever any JSON value will do and fails for
  // kMembers in text mode.
  const std::vector<Case> cases = {
      {TextUse::kMembers, "{}", "{}", "{}"},
      {TextUse::kMembers, "[]", no_object, "[]"},
      {TextUse::kMembers, page, no_object, no_json},
      {TextUse::kMembers, "", no_object, "null"},
      {TextUse::kItems, R"({"items":[1]})", R"({"items":[1]})", R"({"items":[1]})"},
      {TextUse::kItems, "{}", "{}", "{}"},
      {TextUse::kItems, R"({"items":"x"})", "the reply to POST /x has items that are not a JSON array",
       R"({"items":"x"})"},
      {TextUse::kItems, "[]", no_object, "[]"},
      {TextUse::kDocument, "[]", "[]", "[]"},
      {TextUse::kDocument, page, no_json, no_json},
      {TextUse::kDocument, "", "null", "null"},
      {TextUse::kNothing, "[]", "[]", "[]"},
      {TextUse::kNothing, page, R"("<html>Sign in</html>")", no_json},
      {TextUse::kNothing, "", "null", "null"},
  };
  for (const Case& c : cases) {
    for (const bool json : {false, true}) {
      FakeServerContext f;
      f.ctx.json = json;
      f.fake->reply(200, c.body);
      const Result<Json> reply = post_shown(f.ctx, "/x", Json::object(), c.use);
      EXPECT_EQ(reply ? to_json_compact(*reply) : reply.error().to_string(), json ? c.json : c.table)
          << static_cast<int>(c.use) << " " << c.body << " " << json;
    }
  }
}

}  // namespace
}  // namespace wick
