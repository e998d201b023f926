/*
 * Checks the platform commands against scripted server replies, comparing requests, printed text,
 * errors and exit status exactly. One table of replies drives the rendering tests. The command
 * tests run whole argument lists on a fake server context, whose replies are queued in the order
 * the requests are expected. A slug is searched first and the id found goes into the next request,
 * so the constants for that search and its replies are shared between tests.
 */
#include <gtest/gtest.h>

#include "api/http_message.h"
#include "commands/platform/platform_render.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

std::vector<GoldenCase> platform_render_cases() {
  // The created time loses its fraction, 05.6Z becoming 05Z. The second case gives its members as
  // b, a, long_member and expects them sorted, with null as "-", the array joined to 1,2, the
  // nested object reduced to its display_name, and values aligned behind the longest label. A
  // reply that is an array renders as empty text.
  return {
      {"tenants", items_renderer(tenant_columns()),
       R"({"items": [{"slug": "acme", "display_name": "Acme", "state": "active", "id": "tn1",
                      "created_at": "2024-01-02T03:04:05.6Z"}]})",
       "SLUG  NAME  STATE   ID   CREATED\n"
       "acme  Acme  active  tn1  2024-01-02T03:04:05Z\n"},
      {"platform tenant show: every member in key order", render_object_fields,
       R"({"b": [1, 2], "a": null, "long_member": {"display_name": "x"}})",
       "a:           -\n"
       "b:           1,2\n"
       "long_member: x\n"},
      {"platform tenant show of no object", render_object_fields, R"(["a"])", ""},
  };
}

TEST(PlatformRender, TableTexts) { expect_table_texts(platform_render_cases()); }
TEST(PlatformRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(platform_render_cases()); }
TEST(PlatformRender, AnyReplyShapeRenders) { expect_any_shape_renders(platform_render_cases()); }

// Has the form of a UUID, so show puts it straight into the path; a word such as acme is looked up
// as a slug first.
constexpr const char* kUuid = "01234567-89ab-cdef-abcd-ef0123456789";
constexpr const char* kAcmeSearch = "GET /api/v1/platform/tenants?q=acme&limit=1000";
// The item acme-old precedes acme, so a lookup that took the first item instead of the exact slug
// would go on with t-0, not the expected t-1.
constexpr const char* kAcmeAndOld = R"({"items":[{"slug":"acme-old","id":"t-0"},{"slug":"acme","id":"t-1"}]})";
// Both items match exactly: show and audit go on with the first, t-1, while delete stops with an
// error.
constexpr const char* kTwoAcmes = R"({"items":[{"slug":"acme","id":"t-1"},{"slug":"acme","id":"t-2"}]})";
constexpr const char* kEventsHeader = "SEQ  TIME  ACTOR  ACTION  OBJECT  ID  DETAILS\n";

// Showing or deleting by slug takes two requests, the search and then the one with the id; a UUID
// takes one. The 202 reply to delete reports a running operation, yet no third request is
// expected.
TEST(PlatformCommand, Tenants) {
  // The list case follows next_cursor: "n" in the first page becomes cursor=n in the second
  // request, and a page without a cursor ends the listing. Delete refuses an ambiguous slug after
  // the search alone, so nothing is deleted.
  const std::vector<FamilyCase> cases = {
      {.name = "list reads every page, no query",
       .args = {"tenant", "list"},
       .replies = {{200, R"({"items":[{"slug":"a","id":"1","created_at":"2026-01-02T03:04:05.678+01:00"}],)"
                         R"("next_cursor":"n"})"},
                   {200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/platform/tenants?limit=1000", "GET /api/v1/platform/tenants?limit=1000&cursor=n"},
       .out = "SLUG  NAME  STATE  ID  CREATED\na     -     -      1   2026-01-02T03:04:05Z\n"},
      {.name = "show by slug: the exact match, id unescaped",
       .args = {"tenant", "show", "acme"},
       .replies = {{200, kAcmeAndOld}, {200, R"({"slug":"acme","id":"t-1","state":"active"})"}},
       .requests = {kAcmeSearch, "GET /api/v1/platform/tenants/t-1"},
       .out = "id:    t-1\nslug:  acme\nstate: active\n"},
      {.name = "show keeps the first of several matches",
       .args = {"tenant", "show", "acme"},
       .replies = {{200, kTwoAcmes}, {200, "{}"}},
       .requests = {kAcmeSearch, "GET /api/v1/platform/tenants/t-1"},
       .out = ""},
      {.name = "show by UUID sends no search",
       .args = {"tenant", "show", kUuid},
       .replies = {{200, "{}"}},
       .requests = {std::string("GET /api/v1/platform/tenants/") + kUuid},
       .out = "{}\n",
       .json = true},
      {.name = "no such tenant",
       .args = {"tenant", "show", "acme"},
       .replies = {{200, R"({"items":[{"slug":"acme2","id":"t-3"}]})"}},
       .requests = {kAcmeSearch},
       .error = "no tenant \"acme\""},
      {.name = "delete names the tenant as typed and never polls",
       .args = {"tenant", "delete", "acme"},
       .replies = {{200, kAcmeAndOld}, {202, R"({"id":"op-1","state":"running"})"}},
       .requests = {kAcmeSearch, "DELETE /api/v1/platform/tenants/t-1"},
       .out = "deleting tenant acme\n"},
      {.name = "delete in JSON mode prints the reply",
       .args = {"tenant", "delete", "acme"},
       .replies = {{200, kAcmeAndOld}, {202, R"({"id":"op-1"})"}},
       .requests = {kAcmeSearch, "DELETE /api/v1/platform/tenants/t-1"},
       .out = "{\n  \"id\": \"op-1\"\n}\n",
       .json = true},
      {.name = "delete refuses a slug several tenants carry",
       .args = {"tenant", "delete", "acme"},
       .replies = {{200, kTwoAcmes}},
       .requests = {kAcmeSearch},
       .error = "\"acme\" matches several tenants; give the id"},
  };
  for (const FamilyCase& c : cases) check_family_case("platform", c);
}

TEST(PlatformCommand, AuditResolvesTheTenant) {
  // The second case gives --action before --tenant, yet the query has tenant_id=t-1 first, then
  // action=tenant+update with the space written as a plus. The search has to come first, because
  // the query carries the id and not the slug.
  const std::vector<FamilyCase> cases = {
      {.name = "no options",
       .args = {"audit"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/platform/audit/events?limit=1000"},
       .out = kEventsHeader},
      {.name = "the resolved id, then the action",
       .args = {"audit", "--action", "tenant update", "--tenant", "acme"},
       .replies = {{200, kTwoAcmes}, {200, R"({"items":[]})"}},
       .requests = {kAcmeSearch, "GET /api/v1/platform/audit/events?tenant_id=t-1&action=tenant+update&limit=1000"},
       .out = kEventsHeader},
      {.name = "an unknown tenant lists no events",
       .args = {"audit", "--tenant", "acme"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {kAcmeSearch},
       .error = "no tenant \"acme\""},
  };
  for (const FamilyCase& c : cases) check_family_case("platform", c);
}

// Pins the order search, file read, PATCH. With both an unknown tenant and a missing file the
// tenant error wins, and an unreadable file changes nothing on the server.
TEST(PlatformCommand, UpdateReadsTheFileAfterTheTenant) {
  TempDir dir;
  write_test_file(dir.path() / "patch.json", R"({"state":"suspended"})");
  struct Case {
    const char* name;
    std::string file;
    std::string search_reply;
    std::vector<std::string> requests;
    std::string out;
    // Empty means the command has to succeed.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"patched with the file's value",
       "patch.json",
       kAcmeAndOld,
       {kAcmeSearch, "PATCH /api/v1/platform/tenants/t-1"},
       "updated tenant acme\n",
       ""},
      {"an unknown tenant is reported before the missing file",
       "nope.json",
       R"({"items":[]})",
       {kAcmeSearch},
       "",
       "no tenant \"acme\""},
      {"a missing file sends no patch",
       "nope.json",
       kAcmeAndOld,
       {kAcmeSearch},
       "",
       (dir.path() / "nope.json").string() + ": No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // Relative file names are resolved against this directory, which is why the expected error
    // holds the joined path.
    f.ctx.cwd = dir.path();
    // The second reply answers the PATCH and stays unused in the two cases that stop after the
    // search.
    f.fake->reply(200, c.search_reply).reply(200, R"({"id":"t-1"})");
    auto result = run_family_line(f.ctx, "platform", {"tenant", "update", "acme", c.file});
    EXPECT_EQ(f.requests(), c.requests) << c.name;
    EXPECT_EQ(f.out.text(), c.out) << c.name;
    if (!c.error.empty()) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().to_string(), c.error) << c.name;
      // A failed case has sent the search alone, so the body check on a second request must not be
      // reached.
      continue;
    }
    ASSERT_TRUE(result) << c.name;
    // Index 0 is the search and 1 the PATCH, whose body is the file's text unchanged.
    EXPECT_EQ(*f.fake->sent()[1].body, R"({"state":"suspended"})") << c.name;
  }
}

// Two things decide the outcome: whether the POST reply is a 202 to be polled, and how the polled
// operation ended. Exit status 3 comes from a poll that returns a failed state; a failed state in
// an unpolled POST reply still gives 0.
TEST(PlatformCommand, CatalogImport) {
  TempDir dir;
  // The explicit length keeps the bytes after the embedded NUL; built from the pointer alone, the
  // string would end after four bytes.
  const std::string bundle("PK\x03\x04\0\xff bundle", 12);
  write_test_file(dir.path() / "b.zip", bundle);
  write_test_file(dir.path() / "empty.zip", "");
  const std::string path = (dir.path() / "b.zip").string();
  const std::string post = "POST /api/v1/platform/catalog/bundles";
  const std::string poll = "GET /api/v1/operations/op-1";
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> replies;
    bool no_wait;
    bool json;
    std::vector<std::string> requests;
    std::string out;
    // Progress goes to standard error, so JSON on standard output stays parseable.
    std::string err;
    int status;
  };
  // A string in the operation's error member becomes the reason, as in "bad signature"; an object
  // such as {"code":1} is no text, so the state "failed" takes its place. JSON mode prints the
  // operation instead of that line but keeps status 3. With --no-wait the numeric id 7 does not
  // matter, since no poll is built from it.
  const std::vector<Case> cases = {
      {"a 202 is polled to the end",
       {{202, R"({"id":"op-1","state":"running"})"}, {200, R"({"id":"op-1","state":"succeeded"})"}},
       false,
       false,
       {post, poll},
       "imported " + path + "\n",
       "operation running\n",
       0},
      {"JSON mode prints the final operation",
       {{202, R"({"id":"op-1","state":"queued"})"}, {200, R"({"id":"op-1","state":"succeeded"})"}},
       false,
       true,
       {post, poll},
       "{\n  \"id\": \"op-1\",\n  \"state\": \"succeeded\"\n}\n",
       "operation queued\n",
       0},
      {"a failed operation is no success",
       {{202, R"({"id":"op-1","state":"queued"})"}, {200, R"({"id":"op-1","state":"failed","error":"bad signature"})"}},
       false,
       false,
       {post, poll},
       "",
       "operation queued\nimport of " + path + " failed: bad signature\n",
       3},
      {"a failed operation without an error text",
       {{202, R"({"id":"op-1","state":"queued"})"}, {200, R"({"id":"op-1","state":"failed","error":{"code":1}})"}},
       false,
       false,
       {post, poll},
       "",
       "operation queued\nimport of " + path + " failed: failed\n",
       3},
      {"a failed operation in JSON mode",
       {{202, R"({"id":"op-1","state":"queued"})"}, {200, R"({"id":"op-1","state":"failed"})"}},
       false,
       true,
       {post, poll},
       "{\n  \"id\": \"op-1\",\n  \"state\": \"failed\"\n}\n",
       "operation queued\n",
       3},
      {"--no-wait confirms at once",
       {{202, R"({"id":"op-1","state":"failed"})"}},
       true,
       false,
       {post},
       "imported " + path + "\n",
       "",
       0},
      {"a 200 is not waited for",
       {{200, R"({"id":"op-1","state":"failed"})"}},
       false,
       true,
       {post},
       "{\n  \"id\": \"op-1\",\n  \"state\": \"failed\"\n}\n",
       "",
       0},
      {"--no-wait confirms a 202 without a text id too",
       {{202, R"({"id":7})"}},
       true,
       false,
       {post},
       "imported " + path + "\n",
       "",
       0},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    f.ctx.cwd = dir.path();
    f.ctx.no_wait = c.no_wait;
    f.ctx.json = c.json;
    for (const auto& [status, body] : c.replies) f.fake->reply(static_cast<std::uint16_t>(status), body);
    auto result = run_family_line(f.ctx, "platform", {"catalog", "import", "b.zip"});
    // A failed operation is still a value and not an error; its status tells it apart.
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(*result, c.status) << c.name;
    EXPECT_EQ(f.requests(), c.requests) << c.name;
    EXPECT_EQ(f.out.text(), c.out) << c.name;
    EXPECT_EQ(f.err.text(), c.err) << c.name;
    ASSERT_FALSE(f.fake->sent().empty());
    EXPECT_EQ(*f.fake->sent()[0].body, bundle) << c.name;
    EXPECT_EQ(find_header(f.fake->sent()[0].headers, "content-type"), "application/octet-stream") << c.name;
  }
  // An empty bundle is uploaded like any other, and the empty 200 reply is accepted too.
  FakeServerContext empty;
  empty.ctx.cwd = dir.path();
  empty.fake->reply(200, "");
  ASSERT_TRUE(run_family_line(empty.ctx, "platform", {"catalog", "import", "empty.zip"}));
  // Comparing with an optional that holds a string tells an empty body from no body at all.
  EXPECT_EQ(empty.fake->sent().at(0).body, std::optional<std::string>(""));

  // No reply is queued, since the file is read before the POST and the run has to end there.
  FakeServerContext missing;
  missing.ctx.cwd = dir.path();
  auto result = run_family_line(missing.ctx, "platform", {"catalog", "import", "nope.zip"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().to_string(),
            (dir.path() / "nope.zip").string() + ": No such file or directory (os error 2)");
  EXPECT_TRUE(missing.requests().empty());
}

}  // namespace
}  // namespace wick
