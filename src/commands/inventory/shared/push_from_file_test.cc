/*
 * Checks the parts of a push that need no server: the content type chosen from a file name, and
 * the text printed for a dry run's effect or a started run. The expected texts are built with the
 * same formatters the render functions call, so these cases pin the held line and how the pieces
 * are joined, not the formatters' own wording.
 */
#include "commands/inventory/shared/push_from_file.h"

#include <gtest/gtest.h>

#include "commands/connection/shared/connection_run_text.h"
#include "commands/connection/shared/push_effect_text.h"
#include "commands/framework/command_context.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

TEST(PushContentType, ByTheLastExtensionOfTheFileName) {
  struct Case {
    const char* file;
    const char* type;
  };
  // In "dir.csv/records" the dot belongs to the directory, and in ".csv" the last dot is at
  // position 0, so both are JSON. In ".." the last dot is at position 1, which leaves an empty
  // extension.
  const Case cases[] = {
      {"records.csv", "text/csv"},
      {"RECORDS.CSV", "text/csv"},
      {"a.b.CsV", "text/csv"},
      {"dir.json/records.csv", "text/csv"},
      {"records.json", "application/json"},
      {"records.txt", "application/json"},
      {"records", "application/json"},
      {".csv", "application/json"},
      {"dir/.csv", "application/json"},
      {"..", "application/json"},
      {"records.csv.bak", "application/json"},
      {"records.csvx", "application/json"},
      {"dir.csv/records", "application/json"},
  };
  for (const Case& c : cases) EXPECT_EQ(push_content_type(c.file), c.type) << c.file;
}

const char* const kPushRun = R"({"id": "run-3", "state": "applied", "effect": {"targets": {"set": "edge"}}})";

// Binds `held` into the renderer, since a renderer is called with only a context and a reply. It
// is captured by value because the lambda outlives this call.
Renderer push_effect(bool held) {
  return [held](const CommandContext& ctx, const Json& reply) { return render_push_effect(ctx, reply, held); };
}

// The flag alone decides the held line: the second case has an exceeded limit and an approver, yet
// prints only the effect. A missing approver prints as "-".
std::vector<GoldenCase> push_reply_cases() {
  return {
      {"dry-run push that would be held", push_effect(true),
       R"({"effect": {"records": 3}, "exceeded": ["hosts", "agents"]})",
       format_push_effect(Json::parse(R"({"records": 3})")) + "would be held: exceeds hosts,agents (decided by -)\n"},
      {"dry-run push not held", push_effect(false),
       R"({"effect": {"records": 3}, "exceeded": ["hosts"], "approver": "ann"})",
       format_push_effect(Json::parse(R"({"records": 3})"))},
      {"dry-run push of a target set, held with an approver", push_effect(true),
       R"({"effect": {"targets": {"set": "edge"}}, "exceeded": "targets", "approver": "ops"})",
       format_push_effect(Json::parse(R"({"targets": {"set": "edge"}})")) +
           "would be held: exceeds targets (decided by ops)\n"},
      {"push that started a run", render_connection_run, kPushRun, format_connection_run(Json::parse(kPushRun))},
  };
}

TEST(RenderPushReply, TableTexts) { expect_table_texts(push_reply_cases()); }
TEST(RenderPushReply, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(push_reply_cases()); }
TEST(RenderPushReply, AnyReplyShapeRenders) { expect_any_shape_renders(push_reply_cases()); }

}  // namespace
}  // namespace wick
