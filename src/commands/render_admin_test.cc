#include "commands/render_admin.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

std::vector<GoldenCase> admin_cases() {
  return {
      {"role bindings: _at fields cut, review_due shown in full", render_role_bindings,
       R"({"items": [{"id": "rb1", "subject_kind": "team", "subject_id": "ops", "role": "admin",
                      "scope": {"env": "prod"}, "expires_at": "2025-01-01T00:00:00.123456+01:00",
                      "expired": false, "review_due": "2024-12-01T00:00:00.5Z",
                      "reviewed_at": null}]})",
       "ID   SUBJECT  SUBJECT ID  ROLE   SCOPE     EXPIRES               EXPIRED  REVIEW DUE              REVIEWED\n"
       "rb1  team     ops         admin  env=prod  2025-01-01T00:00:00Z  no       2024-12-01T00:00:00.5Z  -\n"},
      {"service accounts", render_service_accounts,
       R"({"items": [{"id": "sa1", "name": "ci", "owner": "ops", "created_at": "2024-05-01T12:34:56+00:00"}]})",
       "ID   NAME  OWNER  CREATED\n"
       "sa1  ci    ops    2024-05-01T12:34:56Z\n"},
      {"teams", render_teams,
       R"({"items": [{"slug": "ops", "display_name": "Operations", "source": "scim",
                      "external_id": "x-1", "id": "t1"}]})",
       "SLUG  NAME        SOURCE  EXTERNAL ID  ID\n"
       "ops   Operations  scim    x-1          t1\n"},
      {"members: team objects show their display names", render_members,
       R"({"items": [{"id": "u1", "kind": "user", "display_name": "Ann", "subject": "ann@idp",
                      "email": "ann@example.com",
                      "teams": [{"display_name": "Ops", "id": "t1"}, {"display_name": "Dev"}],
                      "disabled": false}]})",
       "ID  KIND  NAME  SUBJECT  EMAIL            TEAMS    DISABLED\n"
       "u1  user  Ann   ann@idp  ann@example.com  Ops,Dev  no\n"},
      {"zones", render_zones, R"({"items": [{"id": "z1", "cidr": "10.0.0.0/8", "labels": {}}]})",
       "ID  CIDR        LABELS\n"
       "z1  10.0.0.0/8  -\n"},
      {"audit events: ts shown in full", render_audit_events,
       R"({"items": [{"seq": 7, "ts": "2024-05-01T12:34:56.789Z", "actor_id": "u1",
                      "action": "update", "object_kind": "team", "object_id": "t1",
                      "details": {"field": "name"}}]})",
       "SEQ  TIME                      ACTOR  ACTION  OBJECT  ID  DETAILS\n"
       "7    2024-05-01T12:34:56.789Z  u1     update  team    t1  field=name\n"},
      {"a list without items prints the header alone", render_zones, R"({"items": {"id": "z1"}})",
       "ID  CIDR  LABELS\n"},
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

TEST(RenderAdmin, TableTexts) { expect_table_texts(admin_cases()); }
TEST(RenderAdmin, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(admin_cases()); }
TEST(RenderAdmin, AnyReplyShapeRenders) { expect_any_shape_renders(admin_cases()); }

}  // namespace
}  // namespace wick
