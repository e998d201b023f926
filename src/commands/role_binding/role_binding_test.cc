/*
 * Checks the role-binding commands from three sides: the table text of a reply, the requests and
 * output of whole command lines against a fake server, and the lines the grammar must refuse. The
 * render tests share one list of golden cases, and the command tests share one routine that takes
 * the scripted replies and the expected requests, bodies and output. Replies are listed in the
 * order the command asks for them, so a lookup comes before the write that uses its id.
 */
#include <gtest/gtest.h>

#include "commands/role_binding/role_binding_family.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/lookup_replies.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "grammar/parse_error.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

// One reply that covers the different cell forms: expires_at is cut to whole seconds while
// review_due keeps its ".5", the scope object shows as env=prod, false shows as "no" and null as
// "-". The columns come from role_binding_columns(), so a change there has to be made in the
// expected text too.
std::vector<GoldenCase> role_binding_render_cases() {
  return {
      {"role bindings: _at fields cut, review_due shown in full", items_renderer(role_binding_columns()),
       R"({"items": [{"id": "rb1", "subject_kind": "team", "subject_id": "ops", "role": "admin",
                      "scope": {"env": "prod"}, "expires_at": "2025-01-01T00:00:00.123456+01:00",
                      "expired": false, "review_due": "2024-12-01T00:00:00.5Z",
                      "reviewed_at": null}]})",
       "ID   SUBJECT  SUBJECT ID  ROLE   SCOPE     EXPIRES               EXPIRED  REVIEW DUE              REVIEWED\n"
       "rb1  team     ops         admin  env=prod  2025-01-01T00:00:00Z  no       2024-12-01T00:00:00.5Z  -\n"},
  };
}

// The three render tests run over the same list, so a case added to it is checked in each of them.
TEST(RoleBindingRender, TableTexts) { expect_table_texts(role_binding_render_cases()); }
TEST(RoleBindingRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(role_binding_render_cases()); }
TEST(RoleBindingRender, AnyReplyShapeRenders) { expect_any_shape_renders(role_binding_render_cases()); }

// Runs each line and compares what was sent and printed. The two failing creates list the user
// lookup as their only request, which shows that the binding was not posted.
TEST(RoleBindingCommand, RequestsAndOutput) {
  // The number of replies follows the lookups. A create by name needs two, one for the lookup and
  // one for the POST, while the 32-digit hexadecimal user is taken as an id and needs one. That
  // case also pins that the owner "Ops Team" and the expiry "soon" go out unchanged. The review
  // cases pin the three forms of expires_at: no key, null and a string.
  const std::vector<FamilyCase> cases = {
      {.name = "list, no query",
       .args = {"list"},
       .replies = {{200, "{}"}},
       .requests = {"GET /api/v1/role-bindings"},
       .out = "ID  SUBJECT  SUBJECT ID  ROLE  SCOPE  EXPIRES  EXPIRED  REVIEW DUE  REVIEWED\n"},
      {.name = "list due",
       .args = {"list", "--due"},
       .replies = {{200, "{}"}},
       .requests = {"GET /api/v1/role-bindings?due=true"},
       .out = "{}\n",
       .json = true},
      {.name = "create for a team over the tenant",
       .args = {"create", "--team", "ops", "--role", "viewer", "--tenant"},
       .replies = {{200, R"({"items":[{"slug":"ops","id":"t-1"}]})"}, {201, R"({"id":"rb-1"})"}},
       .requests = {"GET /api/v1/teams?limit=1000", "POST /api/v1/role-bindings"},
       .bodies = {R"({"expires_at":null,"review_due":null,"role":"viewer","scope":{"tenant":true},)"
                  R"("subject_id":"t-1","subject_kind":"team"})"},
       .out = "created role binding rb-1\n"},
      {.name = "create with a UUID user, owner as typed, dates as typed",
       .args = {"create", "--user", "0123456789abcdef0123456789abcdef", "--role", "r", "--owner", "Ops Team",
                "--expires", "soon", "--review-due", "2027-01-01"},
       .replies = {{201, "{}"}},
       .requests = {"POST /api/v1/role-bindings"},
       .bodies = {R"({"expires_at":"soon","review_due":"2027-01-01","role":"r","scope":{"owner":"Ops Team"},)"
                  R"("subject_id":"0123456789abcdef0123456789abcdef","subject_kind":"user"})"},
       .out = "created role binding -\n"},
      {.name = "create with a selector scope in object form",
       .args = {"create", "--user", "alice", "--role", "r", "--selector", "env=prod"},
       .replies = {{200, kAlice}, {201, R"({"id":"rb-2"})"}},
       .requests = {"GET /api/v1/users?q=alice&limit=1000", "POST /api/v1/role-bindings"},
       .bodies = {R"({"expires_at":null,"review_due":null,"role":"r","scope":{"selector":)"
                  R"({"matchLabels":{"env":"prod"}}},"subject_id":"u-1","subject_kind":"user"})"},
       .out = "created role binding rb-2\n"},
      {.name = "no scope: subject looked up, nothing posted",
       .args = {"create", "--user", "alice", "--role", "r"},
       .replies = {{200, kAlice}},
       .requests = {"GET /api/v1/users?q=alice&limit=1000"},
       .error = "give one of --tenant, --owner TEAM or --selector S"},
      {.name = "bad selector found after the lookup",
       .args = {"create", "--user", "alice", "--role", "r", "--selector", "=x"},
       .replies = {{200, kAlice}},
       .requests = {"GET /api/v1/users?q=alice&limit=1000"},
       .error = "invalid selector: invalid label key "},
      {.name = "review without options",
       .args = {"review", "a/b"},
       .replies = {{200, "{}"}},
       .requests = {"POST /api/v1/role-bindings/a%2Fb/review"},
       .bodies = {R"({"review_due":null})"},
       .out = "reviewed role binding a/b\n"},
      {.name = "review removing the expiry",
       .args = {"review", "rb-1", "--no-expiry"},
       .replies = {{200, "{}"}},
       .requests = {"POST /api/v1/role-bindings/rb-1/review"},
       .bodies = {R"({"expires_at":null,"review_due":null})"},
       .out = "reviewed role binding rb-1\n"},
      {.name = "review with next and expires",
       .args = {"review", "rb-1", "--next", "n", "--expires", "e"},
       .replies = {{200, "{}"}},
       .requests = {"POST /api/v1/role-bindings/rb-1/review"},
       .bodies = {R"({"expires_at":"e","review_due":"n"})"},
       .out = "reviewed role binding rb-1\n"},
      {.name = "delete prints ok in JSON mode",
       .args = {"delete", "rb-1"},
       .replies = {{200, R"({"x":1})"}},
       .requests = {"DELETE /api/v1/role-bindings/rb-1"},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
  };
  // The family name is passed apart from the arguments, so args starts at the subcommand.
  for (const FamilyCase& c : cases) check_family_case("role-binding", c);
}

// Lines that must fail in the parser, before any request. A create without a scope is not among
// them, since the grammar accepts it and the command refuses it later.
TEST(RoleBindingCommand, GrammarRefusalsSendNothing) {
  // In order: no subject, two subjects, two scopes, no role, a new expiry together with its
  // removal, and no id.
  const std::vector<std::vector<std::string>> lines = {
      {"create", "--role", "r", "--tenant"},
      {"create", "--user", "a", "--team", "b", "--role", "r", "--tenant"},
      {"create", "--user", "a", "--role", "r", "--tenant", "--owner", "o"},
      {"create", "--user", "a", "--tenant"},
      {"review", "x", "--expires", "e", "--no-expiry"},
      {"delete"},
  };
  for (const auto& line : lines) {
    // A new context for each line keeps its request list apart from the lines before it.
    FakeServerContext f;
    auto result = run_family_line(f.ctx, "role-binding", line);
    // Has to come before error() is read, as a line that was accepted has no error. A failure here
    // also ends the test, leaving the later lines unchecked.
    ASSERT_FALSE(result) << line[0];
    // Failing is not enough: the cause must be a ParseError, so an error raised further on would
    // not pass.
    EXPECT_NE(result.error().cause<ParseError>(), nullptr) << line[0];
    EXPECT_TRUE(f.requests().empty());
  }
}

}  // namespace
}  // namespace wick
