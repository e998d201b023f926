/*
 * Checks the four admin tables against their exact text. Each entry of admin_cases() joins a
 * renderer, a reply and the table it must give, and the three tests run over that one list: as a
 * table, as JSON and with other reply shapes. One new entry is thus enough to put a renderer
 * through all three.
 */
#include "commands/render_admin.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

std::vector<GoldenCase> admin_cases() {
  // The trust anchor has no crl_url and the enrollment token's max_uses is null: both show as a
  // dash. The label env with the value lab becomes env=lab, the two roles become viewer,editor,
  // and true and false become yes and no. Columns are padded to their longest cell: SUBJECT has 7
  // letters but takes the 10 of 'CN=Corp CA'.
  return {
      {"trust anchors: not_after shown in full", render_trust_anchors,
       R"({"items": [{"id": "ta1", "name": "corp", "subject": "CN=Corp CA",
                      "not_after": "2030-01-01T00:00:00.000Z", "host_mapping": "cn"}]})",
       "ID   NAME  SUBJECT     NOT AFTER                 CRL  HOST MAPPING\n"
       "ta1  corp  CN=Corp CA  2030-01-01T00:00:00.000Z  -    cn\n"},
      {"enrollment tokens", render_enrollment_tokens,
       R"({"items": [{"id": "et1", "name": "lab", "agent_kind": "telegraf", "mode": "multi",
                      "prefix": "gwe_ab", "labels": {"env": "lab"}, "uses": 3, "max_uses": null,
                      "requires_approval": true, "expires_at": null, "revoked": false}]})",
       "ID   NAME  AGENT KIND  MODE   PREFIX  LABELS   USES  MAX  APPROVAL  EXPIRES  REVOKED\n"
       "et1  lab   telegraf    multi  gwe_ab  env=lab  3     -    yes       -        no\n"},
      {"audit events: ts shown in full", render_audit_events,
       R"({"items": [{"seq": 7, "ts": "2024-05-01T12:34:56.789Z", "actor_id": "u1",
                      "action": "update", "object_kind": "team", "object_id": "t1",
                      "details": {"field": "name"}}]})",
       "SEQ  TIME                      ACTOR  ACTION  OBJECT  ID  DETAILS\n"
       "7    2024-05-01T12:34:56.789Z  u1     update  team    t1  field=name\n"},
      {"tokens", render_tokens,
       R"({"items": [{"id": "k1", "name": "ci", "prefix": "gw_1", "owner": "sa1",
                      "roles": ["viewer", "editor"], "expires_at": "2025-01-01T00:00:00Z",
                      "last_used_at": "2024-06-01T10:00:00.1+02:00", "revoked": true}]})",
       "ID  NAME  PREFIX  OWNER  ROLES          EXPIRES               LAST USED             REVOKED\n"
       "k1  ci    gw_1    sa1    viewer,editor  2025-01-01T00:00:00Z  2024-06-01T10:00:00Z  yes\n"},
  };
}

TEST(RenderAdmin, TableTexts) { expect_table_texts(admin_cases()); }
TEST(RenderAdmin, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(admin_cases()); }
TEST(RenderAdmin, AnyReplyShapeRenders) { expect_any_shape_renders(admin_cases()); }

}  // namespace
}  // namespace wick
