/*
 * Tests `audit` in process, with a fake server that gives queued replies and records the requests.
 * Golden cases cover the table of sinks, and command cases run whole argument lists and compare
 * the exact request lines with the printed text. The file cases use a temporary directory as the
 * working directory, because the file arguments are relative to it.
 */
#include <gtest/gtest.h>

#include "commands/audit/audit_family.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// The sample takes its columns from audit_sink_columns(), so the table the command prints is the
// one checked. A lag of 0 prints as `0`, while an empty error prints as `-`.
std::vector<GoldenCase> audit_render_cases() {
  return {
      {"audit sinks: config as key=value pairs", items_renderer(audit_sink_columns()),
       R"({"items": [{"id": "s1", "kind": "webhook", "config": {"url": "https://h/x", "batch": 10},
                      "cursor_seq": 120, "lag": 0, "last_error": ""}]})",
       "ID  KIND     CONFIG                    CURSOR  LAG  LAST ERROR\n"
       "s1  webhook  batch=10,url=https://h/x  120     0    -\n"},
  };
}

TEST(AuditRender, TableTexts) { expect_table_texts(audit_render_cases()); }
TEST(AuditRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(audit_render_cases()); }
TEST(AuditRender, AnyReplyShapeRenders) { expect_any_shape_renders(audit_render_cases()); }

// Columns are as wide as their widest cell, so this text fits only a table without rows.
constexpr const char* kHeader = "SEQ  TIME  ACTOR  ACTION  OBJECT  ID  DETAILS\n";
constexpr const char* kEmptyPage = R"({"items":[]})";

// Compares whole request lines, so the order of the keys and their encoding are part of what is
// checked.
TEST(AuditCommand, EventFiltersBecomeTheQuery) {
  // The `+` of a time zone has to become `%2B`, because a bare `+` stands for a space in a query,
  // as in `ann+lee`. The two-page cases queue two replies: the first holds `next_cursor`, which
  // causes the second GET, and the second has none, which ends the run. JSON mode joins the items
  // of both pages into one object whose `next_cursor` is null. In the details column an object
  // with `display_name` prints as that name, and the other one as its pairs sorted by key,
  // `a=x,b=1`.
  const std::vector<FamilyCase> cases = {
      {.name = "no filter: only the page size",
       .args = {"events"},
       .replies = {{200, kEmptyPage}},
       .requests = {"GET /api/v1/audit/events?limit=1000"},
       .out = kHeader},
      {.name = "object split at the first slash, in the fixed key order",
       .args = {"events", "--action", "delete", "--object", "host/a/b", "--since", "2026-01-01T00:00:00+02:00",
                "--actor", "ann lee"},
       .replies = {{200, kEmptyPage}},
       .requests = {"GET /api/v1/audit/events?object_kind=host&object_id=a%2Fb&actor_id=ann+lee&"
                    "since=2026-01-01T00%3A00%3A00%2B02%3A00&action=delete&limit=1000"},
       .out = kHeader},
      {.name = "empty kind is still sent",
       .args = {"events", "--object", "/x"},
       .replies = {{200, kEmptyPage}},
       .requests = {"GET /api/v1/audit/events?object_kind=&object_id=x&limit=1000"},
       .out = kHeader},
      {.name = "empty id is still sent",
       .args = {"events", "--object", "host/"},
       .replies = {{200, kEmptyPage}},
       .requests = {"GET /api/v1/audit/events?object_kind=host&object_id=&limit=1000"},
       .out = kHeader},
      {.name = "an object without a slash sends nothing",
       .args = {"events", "--object", "host"},
       .error = "--object is KIND/ID"},
      {.name = "every page, TIME as sent",
       .args = {"events"},
       .replies = {{200, R"({"items":[{"seq":1,"ts":"2026-01-01T00:00:00.123456+02:00","actor_id":"u1",)"
                         R"("action":"create","object_kind":"host","object_id":"h1",)"
                         R"("details":{"display_name":"web"}}],"next_cursor":"c2"})"},
                   {200, R"({"items":[{"seq":2,"details":{"b":1,"a":"x"}}]})"}},
       .requests = {"GET /api/v1/audit/events?limit=1000", "GET /api/v1/audit/events?limit=1000&cursor=c2"},
       .out = "SEQ  TIME                              ACTOR  ACTION  OBJECT  ID  DETAILS\n"
              "1    2026-01-01T00:00:00.123456+02:00  u1     create  host    h1  web\n"
              "2    -                                 -      -       -       -   a=x,b=1\n"},
      {.name = "JSON mode prints the gathered collection",
       .args = {"events"},
       .replies = {{200, R"({"items":[{"seq":1}],"next_cursor":"c2"})"}, {200, R"({"items":[{"seq":2}]})"}},
       .requests = {"GET /api/v1/audit/events?limit=1000", "GET /api/v1/audit/events?limit=1000&cursor=c2"},
       .out = "{\n  \"items\": [\n    {\n      \"seq\": 1\n    },\n    {\n      \"seq\": 2\n    }\n  ],\n"
              "  \"next_cursor\": null\n}\n",
       .json = true},
  };
  for (const FamilyCase& c : cases) check_family_case("audit", c);
}

TEST(AuditCommand, Sinks) {
  // A reply without `items` counts as an empty list and not as an error. The delete cases return
  // an id on purpose, to show that neither the message nor the JSON output uses the reply.
  const std::vector<FamilyCase> cases = {
      {.name = "list: one GET, header only without items",
       .args = {"sink", "list"},
       .replies = {{200, R"({"other":1})"}},
       .requests = {"GET /api/v1/audit/sinks"},
       .out = "ID  KIND  CONFIG  CURSOR  LAG  LAST ERROR\n"},
      {.name = "delete names the id as typed, encoded in the path",
       .args = {"sink", "delete", "s 1/2"},
       .replies = {{200, R"({"id":"other"})"}},
       .requests = {"DELETE /api/v1/audit/sinks/s%201%2F2"},
       .out = "deleted audit sink s 1/2\n"},
      {.name = "delete in JSON mode prints ok whatever the reply",
       .args = {"sink", "delete", "s1"},
       .replies = {{200, R"({"id":"s1"})"}},
       .requests = {"DELETE /api/v1/audit/sinks/s1"},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
  };
  for (const FamilyCase& c : cases) check_family_case("audit", c);
}

// Checks that the body is the content of the file, with no wrapping and no test of its shape: even
// an array is sent.
TEST(AuditCommand, SinkFilesAreSentAsTheyAre) {
  TempDir dir;
  // The spaces and the final newline are there to differ from the expected body
  // `[1,{"kind":"s3"}]`: the file is parsed and written out again, so its values are kept but its
  // layout isn't.
  write_test_file(dir.path() / "array.json", "[1, {\"kind\": \"s3\"}]\n");
  // Cut off after the colon, so it can't be parsed.
  write_test_file(dir.path() / "bad.json", "{\"kind\": ");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string reply;
    // Empty for a case that must fail before it sends anything; the loop below chooses its checks
    // by this field.
    std::string request;
    std::string body;
    std::string out;
    // The full message, or empty where only its start is checked, as for the invalid JSON.
    std::string error;
  };
  // Create prints the id from the reply, `s-9`, or `-` if there is none. Update ignores the `x` in
  // its reply and prints `s 1` from the command line, while the path carries `s%201`.
  const std::vector<Case> cases = {
      {"create with an array, the reply's id",
       {"sink", "create", "array.json"},
       R"({"id":"s-9"})",
       "POST /api/v1/audit/sinks",
       R"([1,{"kind":"s3"}])",
       "created audit sink s-9\n",
       ""},
      {"create, a reply without id",
       {"sink", "create", "array.json"},
       "{}",
       "POST /api/v1/audit/sinks",
       R"([1,{"kind":"s3"}])",
       "created audit sink -\n",
       ""},
      {"update names the id as typed",
       {"sink", "update", "s 1", "array.json"},
       R"({"id":"x"})",
       "PATCH /api/v1/audit/sinks/s%201",
       R"([1,{"kind":"s3"}])",
       "updated audit sink s 1\n",
       ""},
      {"missing file",
       {"sink", "create", "nope.json"},
       "",
       "",
       "",
       "",
       (dir.path() / "nope.json").string() + ": No such file or directory (os error 2)"},
      {"invalid JSON", {"sink", "update", "s1", "bad.json"}, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    f.ctx.cwd = dir.path();
    // Queued for the failing cases too, where it stays unused.
    f.fake->reply(200, c.reply);
    auto result = run_family_line(f.ctx, "audit", c.args);
    if (c.request.empty()) {
      ASSERT_FALSE(result) << c.name;
      if (!c.error.empty()) {
        EXPECT_EQ(result.error().to_string(), c.error) << c.name;
      }
      // Joining with an empty name adds a trailing separator, so the message must start with the
      // directory and go on with a name inside it.
      EXPECT_EQ(result.error().to_string().rfind((dir.path() / "").string(), 0), 0u) << c.name;
      EXPECT_TRUE(f.requests().empty()) << c.name;
      // Nothing was sent, so the checks below, which read the first request, don't apply.
      continue;
    }
    // ASSERT rather than EXPECT, because the checks below read the first request sent, which a
    // failed run may not have made.
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(f.requests(), std::vector<std::string>{c.request}) << c.name;
    EXPECT_EQ(*f.fake->sent()[0].body, c.body) << c.name;
    EXPECT_EQ(f.out.text(), c.out) << c.name;
  }
}

}  // namespace
}  // namespace wick
