/*
 * Tests `assistant providers` in process, against a fake server that hands out queued replies and
 * records the requests it gets. The render tests share one list of golden cases, while the command
 * tests run whole argument lists and compare requests, output and result. For `set` the order
 * matters: the file is read first, then comes a GET for the tag, then the PUT.
 */
#include <gtest/gtest.h>

#include "api/http_message.h"
#include "commands/assistant/assistant_family.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// Pairs the command's own columns with a sample reply and the table it must give, so a change to
// provider_columns() shows up here. Flags print as `yes` or `no`, and the models are joined with a
// comma.
std::vector<GoldenCase> assistant_render_cases() {
  return {
      {"providers", items_renderer(provider_columns()),
       R"({"items": [{"name": "main", "kind": "openai", "base_url": "https://llm", "api_key_set": false,
                      "enabled": true, "models": ["m1", "m2"]}]})",
       "NAME  KIND    BASE URL     API KEY  ENABLED  MODELS\n"
       "main  openai  https://llm  no       yes      m1,m2\n"},
  };
}

TEST(AssistantRender, TableTexts) { expect_table_texts(assistant_render_cases()); }
TEST(AssistantRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(assistant_render_cases()); }
TEST(AssistantRender, AnyReplyShapeRenders) { expect_any_shape_renders(assistant_render_cases()); }

// The reply also holds an `api_key`, which the expected table leaves out; only `api_key_set`
// shows, as `yes`.
TEST(AssistantCommand, GetShowsTheProviders) {
  const std::vector<FamilyCase> cases = {
      {.name = "flags and model lists",
       .args = {"providers", "get"},
       .replies = {{200, R"({"items":[{"name":"main","kind":"openai","base_url":"https://llm.example",)"
                         R"("api_key_set":true,"enabled":false,"models":["a","b"],"api_key":"secret"}]})"}},
       .requests = {"GET /api/v1/assistant/providers"},
       .out = "NAME  KIND    BASE URL             API KEY  ENABLED  MODELS\n"
              "main  openai  https://llm.example  yes      no       a,b\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("assistant", c);
}

// The replacement carries the entity tag of a GET made just before it.
TEST(AssistantCommand, SetReplacesTheListUnderTheTag) {
  TempDir dir;
  write_test_file(dir.path() / "array.json", R"([{"name":"a"},{"name":"b"}])");
  // The extra key `x` tells an object passed through whole from one rebuilt around its `items`.
  write_test_file(dir.path() / "object.json", R"({"items":[{"name":"a"}],"x":1})");
  write_test_file(dir.path() / "string.json", R"("text")");
  write_test_file(dir.path() / "bad.json", "[");
  struct Case {
    const char* name;
    std::string file;
    // Headers of the GET reply, the source of the tag that the PUT must carry.
    HeaderList get_headers;
    int put_status;
    std::string put_reply;
    bool json;
    std::string body;
    // Empty means that the PUT must have no `if-match` header at all, not one with an empty value.
    std::optional<std::string> if_match;
    std::string out;
    std::string error;
  };
  // The printed count is taken from the `items` of the PUT reply, not from the file: two providers
  // sent and `[1,2,3]` received print 3, and a reply of `{}` prints 0. The tag is copied byte for
  // byte, with its quotes, its `W/` prefix and even a space inside.
  const std::vector<Case> cases = {
      {"a bare array is wrapped",
       "array.json",
       {{"ETag", "W/\"v 1\""}},
       200,
       R"({"items":[1,2,3]})",
       false,
       R"({"items":[{"name":"a"},{"name":"b"}]})",
       "W/\"v 1\"",
       "set 3 provider(s)\n",
       ""},
      {"an object is sent unchanged, tag name in any case",
       "object.json",
       {{"eTaG", "\"x\""}},
       200,
       "{}",
       false,
       R"({"items":[{"name":"a"}],"x":1})",
       "\"x\"",
       "set 0 provider(s)\n",
       ""},
      {"any other value is sent unchanged; no tag, no if-match",
       "string.json",
       {},
       200,
       "{}",
       false,
       R"("text")",
       std::nullopt,
       "set 0 provider(s)\n",
       ""},
      {"an empty reply in JSON mode",
       "string.json",
       {},
       200,
       "",
       true,
       R"("text")",
       std::nullopt,
       "{\n  \"ok\": true\n}\n",
       ""},
      {"a refused PUT prints nothing",
       "array.json",
       {{"etag", "\"old\""}},
       412,
       R"({"error":"precondition failed"})",
       false,
       R"({"items":[{"name":"a"},{"name":"b"}]})",
       "\"old\"",
       "",
       "precondition failed"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    f.ctx.cwd = dir.path();
    f.ctx.json = c.json;
    // Replies are used in the order queued, so this one answers the GET and the next one the PUT.
    f.fake->reply(200, R"({"items":[]})", c.get_headers);
    f.fake->reply(static_cast<std::uint16_t>(c.put_status), c.put_reply);
    auto result = run_family_line(f.ctx, "assistant", {"providers", "set", c.file});
    EXPECT_EQ(f.requests(),
              (std::vector<std::string>{"GET /api/v1/assistant/providers", "PUT /api/v1/assistant/providers"}))
        << c.name;
    const std::vector<ApiRequest> sent = f.fake->sent();
    // EXPECT_EQ above doesn't stop the test on a mismatch, so this guard keeps `sent[1]` from
    // reading past the end.
    if (sent.size() == 2) {
      const ApiRequest& put = sent[1];
      EXPECT_EQ(*put.body, c.body) << c.name;
      EXPECT_EQ(find_header(put.headers, "if-match"), c.if_match) << c.name;
      EXPECT_EQ(find_header(put.headers, "content-type"), "application/json") << c.name;
    }
    EXPECT_EQ(f.out.text(), c.out) << c.name;
    // An empty `error` marks a case that must succeed; any other text marks one that must fail.
    if (c.error.empty()) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    } else {
      ASSERT_FALSE(result) << c.name;
    }
  }
  // One file doesn't parse and the other doesn't exist. Both must fail before the GET, so no reply
  // is queued.
  for (const char* file : {"bad.json", "missing.json"}) {
    FakeServerContext f;
    f.ctx.cwd = dir.path();
    auto result = run_family_line(f.ctx, "assistant", {"providers", "set", file});
    ASSERT_FALSE(result) << file;
    // `rfind(prefix, 0) == 0` is a starts-with test: the message must open with the full path,
    // whatever reason follows it.
    EXPECT_EQ(result.error().to_string().rfind((dir.path() / file).string() + ": ", 0), 0u)
        << result.error().to_string();
    EXPECT_TRUE(f.requests().empty()) << file;
  }
}

}  // namespace
}  // namespace wick
