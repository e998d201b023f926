/*
 * Checks the member table against golden text and the `user` commands against replies queued
 * beforehand. The render cases take their columns from the family itself, so a changed column
 * shows up here. The command cases compare the requests, their bodies and the final output or
 * error.
 */
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "commands/user/user_family.h"
#include "core/json.h"

namespace wick {
namespace {

// `teams` holds objects here and plain strings in the list case further down; both print as names
// joined by a comma. The team without an id still shows its name.
std::vector<GoldenCase> user_render_cases() {
  return {
      {"members: team objects show their display names", items_renderer(member_columns()),
       R"({"items": [{"id": "u1", "kind": "user", "display_name": "Ann", "subject": "ann@idp",
                      "email": "ann@example.com",
                      "teams": [{"display_name": "Ops", "id": "t1"}, {"display_name": "Dev"}],
                      "disabled": false}]})",
       "ID  KIND  NAME  SUBJECT  EMAIL            TEAMS    DISABLED\n"
       "u1  user  Ann   ann@idp  ann@example.com  Ops,Dev  no\n"},
  };
}

TEST(UserRender, TableTexts) { expect_table_texts(user_render_cases()); }
TEST(UserRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(user_render_cases()); }
TEST(UserRender, AnyReplyShapeRenders) { expect_any_shape_renders(user_render_cases()); }

// Disabling by name expects a lookup and then a PATCH, in that order. The UUID case expects the
// PATCH alone, with its braces encoded, and an empty reply body still prints the JSON
// confirmation. The ambiguous case stops after the lookup, and the refused one reports the reply's
// `detail` rather than its `title`.
TEST(UserCommand, RequestsAndOutput) {
  // The subject is in lower case while the command types "ALICE", so the case passes only if the
  // lookup ignores case.
  const std::string alice = R"({"items":[{"subject":"alice","id":"u-1"}]})";
  const std::vector<FamilyCase> cases = {
      {.name = "list reads every page",
       .args = {"list"},
       .replies = {{200, R"({"items":[{"id":"u1","kind":"local","display_name":"Al","subject":"al","email":"a@x",)"
                         R"("teams":["ops"],"disabled":false}]})"}},
       .requests = {"GET /api/v1/users?limit=1000"},
       .out = "ID  KIND   NAME  SUBJECT  EMAIL  TEAMS  DISABLED\n"
              "u1  local  Al    al       a@x    ops    no\n"},
      {.name = "add names the reply's id",
       .args = {"add", "bob"},
       .replies = {{201, R"({"id":"u9"})"}},
       .requests = {"POST /api/v1/users"},
       .bodies = {R"({"username":"bob"})"},
       .out = "added bob (u9)\n"},
      {.name = "add without id in the reply",
       .args = {"add", "bob"},
       .replies = {{201, "{}"}},
       .requests = {"POST /api/v1/users"},
       .bodies = {R"({"username":"bob"})"},
       .out = "added bob (-)\n"},
      {.name = "disable confirms with the text as typed",
       .args = {"disable", "ALICE"},
       .replies = {{200, alice}, {200, "{}"}},
       .requests = {"GET /api/v1/users?q=ALICE&limit=1000", "PATCH /api/v1/users/u-1"},
       .bodies = {R"({"disabled":true})"},
       .out = "disabled ALICE\n"},
      {.name = "enable with a UUID, no lookup, id encoded",
       .args = {"enable", "{01234567-89ab-cdef-abcd-ef0123456789}"},
       .replies = {{200, ""}},
       .requests = {"PATCH /api/v1/users/%7B01234567-89ab-cdef-abcd-ef0123456789%7D"},
       .bodies = {R"({"disabled":false})"},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
      {.name = "ambiguous member sends no change",
       .args = {"disable", "al"},
       .replies = {{200, R"({"items":[{"subject":"al","id":"1"},{"email":"AL","id":"2"}]})"}},
       .requests = {"GET /api/v1/users?q=al&limit=1000"},
       .error = "\"al\" matches several members; give the id"},
      {.name = "refused add prints nothing",
       .args = {"add", "bob"},
       .replies = {{409, R"({"title":"Conflict","detail":"exists"})"}},
       .requests = {"POST /api/v1/users"},
       .bodies = {R"({"username":"bob"})"},
       .error = "409 exists"},
  };
  for (const FamilyCase& c : cases) check_family_case("user", c);
}

}  // namespace
}  // namespace wick
