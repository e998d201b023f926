/*
 * Runs the shared printers through the same harness as other renderers: one table of replies and
 * expected texts, used for text output, JSON mode and odd reply shapes.
 */
#include "commands/render_connections.h"

#include <gtest/gtest.h>

#include "commands/push_effect_text.h"
#include "core/json.h"
#include "core/json_text.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// Binds the held flag, which the printer takes from its caller, so that a row needs only a reply.
Renderer push_effect(bool held) {
  return [held](const CommandContext& ctx, const Json& reply) { return render_push_effect(ctx, reply, held); };
}

// The effect part of each push text comes from the formatter itself, so these rows pin only what
// the printer adds after it.
std::vector<GoldenCase> shared_render_cases() {
  // The row that is not held still lists "hosts" as exceeded and names an approver, yet expects
  // the effect alone. In the held rows a list joins with commas, a plain string prints as it is,
  // and a missing approver becomes "-". The time loses its fraction: 12:00:00.5Z shows as
  // 12:00:00Z.
  return {
      {"inventory records", render_inventory_records,
       R"({"items": [{"key": "k1", "host": "web-1", "labels": {"env": "prod", "role": "web"},
                      "agents": ["telegraf", "vector"], "last_seen_at": "2024-05-01T12:00:00.5Z"}]})",
       "KEY  HOST   LABELS             AGENTS           LAST SEEN\n"
       "k1   web-1  env=prod,role=web  telegraf,vector  2024-05-01T12:00:00Z\n"},
      {"created id", render_created_id, R"({"id": "op-17", "state": "running"})", "op-17\n"},
      {"created id that is a number", render_created_id, R"({"id": 17})", "\n"},
      {"created id missing", render_created_id, R"(null)", "\n"},
      {"dry-run push that would be held", push_effect(true),
       R"({"effect": {"records": 3}, "exceeded": ["hosts", "agents"]})",
       format_push_effect(Json::parse(R"({"records": 3})")) +
           "would be held: exceeds hosts,agents (decided by -)\n"},
      {"dry-run push not held", push_effect(false),
       R"({"effect": {"records": 3}, "exceeded": ["hosts"], "approver": "ann"})",
       format_push_effect(Json::parse(R"({"records": 3})"))},
      {"dry-run push of a target set, held with an approver", push_effect(true),
       R"({"effect": {"targets": {"set": "edge"}}, "exceeded": "targets", "approver": "ops"})",
       format_push_effect(Json::parse(R"({"targets": {"set": "edge"}})")) +
           "would be held: exceeds targets (decided by ops)\n"},
  };
}

TEST(RenderShared, TableTexts) { expect_table_texts(shared_render_cases()); }
TEST(RenderShared, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(shared_render_cases()); }
// Includes the reply null, which the missing-id row already uses as its starting shape.
TEST(RenderShared, AnyReplyShapeRenders) { expect_any_shape_renders(shared_render_cases()); }

}  // namespace
}  // namespace wick
