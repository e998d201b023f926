/*
 * Tests the team renderers first, then whole `team` command lines against canned replies. One
 * table of golden cases feeds three render tests, so a case added there is checked as text, in
 * JSON mode and with other reply shapes. Each command case lists its replies in the order they are
 * used, next to the requests and bodies expected, which pins down both the number and the order of
 * calls.
 */
#include <gtest/gtest.h>

#include "commands/team/team_render.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/lookup_replies.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// render_team takes its rows from `members`, so the `items` entry in the second case must not show
// up in the text. The last case has only a slug and still prints each label, the empty line and
// the member header.
std::vector<GoldenCase> team_render_cases() {
  return {
      {"teams", items_renderer(team_columns()),
       R"({"items": [{"slug": "ops", "display_name": "Operations", "source": "scim",
                      "external_id": "x-1", "id": "t1"}]})",
       "SLUG  NAME        SOURCE  EXTERNAL ID  ID\n"
       "ops   Operations  scim    x-1          t1\n"},
      {"team show", render_team,
       R"({"slug": "ops", "display_name": "Operations", "source": "local", "id": "t1",
           "members": [{"display_name": "Ann", "subject": "ann@idp", "email": "ann@example.com", "id": "u1"}],
           "items": [{"display_name": "not a member"}]})",
       "team:        ops\n"
       "name:        Operations\n"
       "source:      local\n"
       "external id: -\n"
       "id:          t1\n"
       "\n"
       "MEMBER  SUBJECT  EMAIL            ID\n"
       "Ann     ann@idp  ann@example.com  u1\n"},
      {"team show without members", render_team, R"({"slug": "ops"})",
       "team:        ops\n"
       "name:        -\n"
       "source:      -\n"
       "external id: -\n"
       "id:          -\n"
       "\n"
       "MEMBER  SUBJECT  EMAIL  ID\n"},
  };
}

TEST(TeamRender, TableTexts) { expect_table_texts(team_render_cases()); }
TEST(TeamRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(team_render_cases()); }
TEST(TeamRender, AnyReplyShapeRenders) { expect_any_shape_renders(team_render_cases()); }

// A lookup uses up the first reply, so update, show and delete need two replies when they succeed
// and the member commands three. Against kTeams "ops" resolves to t-1, and against kAlice "alice"
// resolves to u-1; create starts with its POST and needs a single reply.
TEST(TeamCommand, RequestsAndOutput) {
  // An empty external id differs by command: create sends "" as given, update turns it into null,
  // while an empty display name stays "" in update. The delete case gets {"deleted":1} back and
  // still prints ok, since that reply is discarded. Where two teams share the slug, or the team is
  // unknown, the single listing request shows that the command stopped before its next call.
  const std::vector<FamilyCase> cases = {
      {.name = "create defaults display name to the slug, external id null",
       .args = {"create", "ops"},
       .replies = {{201, R"({"id":"t-1"})"}},
       .requests = {"POST /api/v1/teams"},
       .bodies = {R"({"display_name":"ops","external_id":null,"slug":"ops"})"},
       .out = "created team ops\n"},
      {.name = "create keeps an empty external id",
       .args = {"create", "ops", "--display-name", "Ops", "--external-id", ""},
       .replies = {{201, R"({"id":"t-1"})"}},
       .requests = {"POST /api/v1/teams"},
       .bodies = {R"({"display_name":"Ops","external_id":"","slug":"ops"})"},
       .out = "{\n  \"id\": \"t-1\"\n}\n",
       .json = true},
      {.name = "update sends only given members, empty external id as null",
       .args = {"update", "ops", "--external-id", "", "--display-name", ""},
       .replies = {{200, kTeams}, {200, "{}"}},
       .requests = {"GET /api/v1/teams?limit=1000", "PATCH /api/v1/teams/t-1"},
       .bodies = {R"({"display_name":"","external_id":null})"},
       .out = "updated team ops\n"},
      {.name = "update without options still patches {}",
       .args = {"update", "ops"},
       .replies = {{200, kTeams}, {200, "{}"}},
       .requests = {"GET /api/v1/teams?limit=1000", "PATCH /api/v1/teams/t-1"},
       .bodies = {"{}"},
       .out = "updated team ops\n"},
      {.name = "show resolves then reads the team",
       .args = {"show", "ops"},
       .replies = {{200, kTeams}, {200, R"({"slug":"ops","display_name":"Ops","source":"local","id":"t-1"})"}},
       .requests = {"GET /api/v1/teams?limit=1000", "GET /api/v1/teams/t-1"},
       .out = "team:        ops\nname:        Ops\nsource:      local\nexternal id: -\nid:          t-1\n\n"
              "MEMBER  SUBJECT  EMAIL  ID\n"},
      {.name = "delete prints ok in JSON mode whatever the reply",
       .args = {"delete", "ops"},
       .replies = {{200, kTeams}, {200, R"({"deleted":1})"}},
       .requests = {"GET /api/v1/teams?limit=1000", "DELETE /api/v1/teams/t-1"},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
      {.name = "delete refuses a slug two teams share",
       .args = {"delete", "ops"},
       .replies = {{200, R"({"items":[{"slug":"ops","id":"1"},{"slug":"ops","id":"2"}]})"}},
       .requests = {"GET /api/v1/teams?limit=1000"},
       .error = "\"ops\" matches several teams; give the id"},
      {.name = "member add: team, then member, then PUT {}",
       .args = {"member", "add", "ops", "alice"},
       .replies = {{200, kTeams}, {200, kAlice}, {200, ""}},
       .requests = {"GET /api/v1/teams?limit=1000", "GET /api/v1/users?q=alice&limit=1000",
                    "PUT /api/v1/teams/t-1/members/u-1"},
       .bodies = {"{}"},
       .out = "added alice to ops\n"},
      {.name = "member remove",
       .args = {"member", "remove", "ops", "alice"},
       .replies = {{200, kTeams}, {200, kAlice}, {200, ""}},
       .requests = {"GET /api/v1/teams?limit=1000", "GET /api/v1/users?q=alice&limit=1000",
                    "DELETE /api/v1/teams/t-1/members/u-1"},
       .out = "removed alice from ops\n"},
      {.name = "unknown team: no member lookup",
       .args = {"member", "add", "dev", "alice"},
       .replies = {{200, kTeams}},
       .requests = {"GET /api/v1/teams?limit=1000"},
       .error = "no team \"dev\""},
  };
  // The family name is passed here, so the args of each case start at the subcommand.
  for (const FamilyCase& c : cases) check_family_case("team", c);
}

}  // namespace
}  // namespace wick
