/*
 * Checks the change-set printers against exact expected text. One table pairs a renderer with a
 * reply and its text, and three tests run that table through the shared harness: as text, in JSON
 * mode and with odd reply shapes. Printers that need more than a reply are first wrapped in
 * adapters that fix the extra arguments, so that every row has the same form. The last test varies
 * the argument the adapters hold fixed, the change set read beforehand.
 */
#include "commands/render_changesets.h"

#include <gtest/gtest.h>

#include "commands/change_set_text.h"
#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// The verdict is an argument of the printer, not taken from the reply: the failed case replies
// with a bare number and still expects "validation failed".
Renderer validation(bool valid) {
  return [valid](const CommandContext& ctx, const Json& reply) {
    return render_change_set_validation(ctx, reply, valid);
  };
}

// The link ends in 12 while the reply's number is 13, so the expected text shows that the link is
// printed as passed and not built from the reply.
Status revert_of_r41(const CommandContext& ctx, const Json& reply) {
  return render_revert_draft(ctx, reply, 41, "https://gw.example/change-sets/12");
}

// Always passes change set 12. A reply with another number, such as 99 in the review case, then
// reveals which of the two reached the text.
Renderer with_change_set(Status (*render)(const CommandContext&, const Json&, const Json&)) {
  return [render](const CommandContext& ctx, const Json& reply) {
    return render(ctx, reply, Json::parse(R"({"number": 12, "title": "read before"})"));
  };
}

Status submit_with_link(const CommandContext& ctx, const Json& reply) {
  return render_submit(ctx, reply, "https://gw.example/change-sets/12");
}

// The first finding has file, line and path, the second none of them, so its line carries no
// location. The last element is no object and must be skipped: the submit case expects exactly two
// finding lines.
const char* const kDiagnostics =
    R"([{"level": "schema", "severity": "error", "code": "schema.type", "message": "expected a number",
         "file": "layers/base.toml", "line": 12, "path": "inputs.cpu"},
        {"level": "spec", "severity": "warning", "code": "spec.unused", "message": "unused"},
        "not a diagnostic"])";

// A row is a name, a renderer, the reply and the exact text. The passed validation takes its text
// from the formatter itself, fed a reply without "ok" and "validated", so the row also shows that
// those two members don't change the output.
std::vector<GoldenCase> changesets_cases() {
  // Missing members print differently by column: plain ones become "-", while numbers behind a
  // prefix become "CS-null" and "rnull". Types count too: "approved": "yes" is a string and not
  // true, so submit leaves out ", approved", and a decision of 1 prints as nothing, which leaves
  // the line starting with a space.
  return {
      {"change set list", render_change_sets,
       R"({"items": [{"number": 12, "state": "open", "approved": true, "validated": false,
                      "author": "ann", "base_revision": 41, "title": "raise interval"},
                     {"title": "no number"}]})",
       "CHANGE SET  STATE  APPROVED  VALIDATED  AUTHOR  BASE   TITLE\n"
       "CS-12       open   yes       no         ann     r41    raise interval\n"
       "CS-null     -      -         -          -       rnull  no number\n"},
      {"change set list without items", render_change_sets, R"({"items": null})",
       "CHANGE SET  STATE  APPROVED  VALIDATED  AUTHOR  BASE  TITLE\n"},
      {"change set validation passed", validation(true),
       std::string(R"({"number": 12, "validated": true, "validation": {"ok": true, "diagnostics": )") +
           kDiagnostics + "}}",
       format_change_set_validation(
           Json::parse(std::string(R"({"number": 12, "validation": {"diagnostics": )") + kDiagnostics + "}}"),
           true)},
      {"change set validation failed", validation(false), R"({"number": 12})",
       "CS-12: validation failed\n"},
      {"revert draft", revert_of_r41, R"({"number": 13, "files_changed": 2})",
       "CS-13 draft reverting r41: 2 file(s)\n"
       "https://gw.example/change-sets/12\n"},
      {"review: the number of the change set read before", with_change_set(render_review),
       R"({"decision": "approve", "number": 99, "acting_teams": ["ops", "dba"]})",
       "approve CS-12 as ops,dba\n"},
      {"review with an odd decision and no teams", with_change_set(render_review), R"({"decision": 1})",
       " CS-12 as -\n"},
      {"merge with the rollouts it started", with_change_set(render_merge),
       R"({"revision": 43, "rollouts": [{"number": 7, "agent_kind": "telegraf", "state": "running"},
                                        {"agent_kind": 5}]})",
       "merged CS-12 as r43\n"
       "rollout RO-7 (telegraf) running\n"
       "rollout RO-null () \n"},
      {"merge without rollouts", with_change_set(render_merge), R"({"revision": 43})",
       "merged CS-12 as r43\n"},
      {"submit: findings, state, approval, link", submit_with_link,
       std::string(R"({"number": 12, "state": "open", "approved": true, "validation": {"diagnostics": )") +
           kDiagnostics + "}}",
       "error [schema] layers/base.toml:12 inputs.cpu: expected a number (schema.type)\n"
       "warning [spec] unused (spec.unused)\n"
       "CS-12 open, approved\n"
       "https://gw.example/change-sets/12\n"},
      {"submit not approved", submit_with_link, R"({"number": 12, "state": "draft", "approved": "yes"})",
       "CS-12 draft\n"
       "https://gw.example/change-sets/12\n"},
  };
}

TEST(RenderChangeSets, TableTexts) { expect_table_texts(changesets_cases()); }
// Review and merge print the server's reply, not the change set read before.
TEST(RenderChangeSets, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(changesets_cases()); }
TEST(RenderChangeSets, AnyReplyShapeRenders) { expect_any_shape_renders(changesets_cases()); }

// The table tests vary only the reply; here the reply stays fixed and the other JSON argument
// takes the odd shapes.
TEST(RenderChangeSets, AnyShapeOfTheChangeSetReadBeforeRenders) {
  // Holds the decision that review prints and the revision that merge prints, so one reply serves
  // both renderers.
  const Json reply = Json::parse(R"({"decision": "approve", "revision": 43})");
  for (const Json& change_set : shape_variants(Json::parse(R"({"number": 12})"))) {
    // Both functions have the same signature, which the braced list needs to deduce a single
    // pointer type.
    for (auto render : {render_review, render_merge}) {
      const RenderRun run = run_renderer(
          [&](const CommandContext& ctx, const Json& r) { return render(ctx, r, change_set); }, reply, false);
      // An odd change set is still printed and must not turn a finished review or merge into a
      // failure.
      EXPECT_TRUE(run.status.ok());
      // Both texts contain this piece, as in "approve CS-12 as" and "merged CS-12 as r43". The
      // number after it is left unchecked because it depends on the variant.
      EXPECT_NE(run.out.find(" CS-"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace wick
