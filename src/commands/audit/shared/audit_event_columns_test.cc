/*
 * Pins the text of the audit events' table with one sample reply, whose timestamp must stay uncut
 * and whose details object must come out as field=name. The same list of cases feeds three tests:
 * table text, JSON mode and odd reply shapes.
 */
#include "commands/audit/shared/audit_event_columns.h"

#include <gtest/gtest.h>

#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Built anew on each call, so no test sees another's copy.
std::vector<GoldenCase> audit_event_cases() {
  return {
      {"audit events: ts shown in full", items_renderer(audit_event_columns()),
       R"({"items": [{"seq": 7, "ts": "2024-05-01T12:34:56.789Z", "actor_id": "u1",
                      "action": "update", "object_kind": "team", "object_id": "t1",
                      "details": {"field": "name"}}]})",
       "SEQ  TIME                      ACTOR  ACTION  OBJECT  ID  DETAILS\n"
       "7    2024-05-01T12:34:56.789Z  u1     update  team    t1  field=name\n"},
  };
}

TEST(AuditEventTable, TableTexts) { expect_table_texts(audit_event_cases()); }
TEST(AuditEventTable, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(audit_event_cases()); }
TEST(AuditEventTable, AnyReplyShapeRenders) { expect_any_shape_renders(audit_event_cases()); }

}  // namespace
}  // namespace wick
