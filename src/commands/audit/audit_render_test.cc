/*
 * Feeds one sample reply of audit sinks to render_audit_sinks and checks its table, its JSON
 * output and its handling of other reply shapes.
 */
#include "commands/audit/audit_render.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// The config prints `batch` before `url`, the reverse of the reply, and the empty last error
// prints as `-`.
std::vector<GoldenCase> audit_cases() {
  return {
      {"audit sinks: config as key=value pairs", render_audit_sinks,
       R"({"items": [{"id": "s1", "kind": "webhook", "config": {"url": "https://h/x", "batch": 10},
                      "cursor_seq": 120, "lag": 0, "last_error": ""}]})",
       "ID  KIND     CONFIG                    CURSOR  LAG  LAST ERROR\n"
       "s1  webhook  batch=10,url=https://h/x  120     0    -\n"},
  };
}

TEST(AuditRender, TableTexts) { expect_table_texts(audit_cases()); }
TEST(AuditRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(audit_cases()); }
TEST(AuditRender, AnyReplyShapeRenders) { expect_any_shape_renders(audit_cases()); }

}  // namespace
}  // namespace wick
