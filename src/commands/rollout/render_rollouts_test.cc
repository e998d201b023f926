/*
 * Golden tests for the printers of releases, rollouts and pins. A single list pairs each printer
 * with a reply and the text expected from it, and three tests go through that list: for the text,
 * for JSON mode and for replies of other shapes. Several replies leave members out on purpose, to
 * fix what is shown in their place.
 */
#include "commands/rollout/render_rollouts.h"

#include <gtest/gtest.h>

#include "commands/rollout/rollout_text.h"
#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// Used twice, as the reply given to render_rollout and as the source of its expected text. Since
// that text comes from format_rollout itself, the case shows that the printer passes the reply on
// unchanged, not what the layout looks like.
const char* const kRollout =
    R"({"number": 7, "agent_kind": "telegraf", "state": "running", "from_revision": 41,
        "to_revision": 42, "change_sets": [12], "policy": "canary",
        "created_at": "2024-05-01T12:34:56.5Z", "created_by": "ann",
        "stages": [{"idx": 0, "name": "canary", "state": "done", "agents_applied": 2,
                    "agents_total": 2, "bake_time": "10m", "guardrails": []}]})";

// The rollout list goes through the ways a stage can be shown. Index 1 of two stages gives "all";
// index 2 of two, -1 and 0.0 each give "-"; and index 0 is valid but its stage has no name, so it
// gives "-" as well. The arrow is three bytes in UTF-8 but is padded as one character: "r41 → r42"
// takes 9 places and gets 6 spaces to reach the width set by "rnull → rnull". In the pin list, p1
// names an agent, while p2 and p3 fall back to kinds and selector.
std::vector<GoldenCase> rollouts_cases() {
  return {
      {"releases: set_at cut", render_releases,
       R"({"items": [{"agent_kind": "vector", "revision": 42, "rollout_id": "ro-7",
                      "set_at": "2024-05-01T12:34:56.789+02:00"}]})",
       "AGENT KIND  REVISION  ROLLOUT  SET\n"
       "vector      42        ro-7     2024-05-01T12:34:56Z\n"},
      {"rollout list: the current stage only at a valid index", render_rollouts,
       R"({"items": [
            {"number": 7, "agent_kind": "telegraf", "state": "running", "from_revision": 41,
             "to_revision": 42, "current_stage": 1, "stages": [{"name": "canary"}, {"name": "all"}],
             "created_at": "2024-05-01T12:34:56.5Z"},
            {"number": 6, "current_stage": 2, "stages": [{"name": "canary"}, {"name": "all"}]},
            {"number": 5, "current_stage": -1, "stages": [{"name": "canary"}]},
            {"number": 4, "current_stage": 0.0, "stages": [{"name": "canary"}]},
            {"current_stage": 0, "stages": [{}]}]})",
       "ROLLOUT  AGENT KIND  STATE    REVISIONS      STAGE  CREATED\n"
       "RO-7     telegraf    running  r41 \u2192 r42      all    2024-05-01T12:34:56Z\n"
       "RO-6     -           -        rnull \u2192 rnull  -      -\n"
       "RO-5     -           -        rnull \u2192 rnull  -      -\n"
       "RO-4     -           -        rnull \u2192 rnull  -      -\n"
       "RO-null  -           -        rnull \u2192 rnull  -      -\n"},
      {"rollout list without items", render_rollouts, "{}",
       "ROLLOUT  AGENT KIND  STATE  REVISIONS  STAGE  CREATED\n"},
      {"rollout show", render_rollout, kRollout, format_rollout(Json::parse(kRollout))},
      {"rollout start", render_rollout_started,
       R"({"number": 8, "agent_kind": "vector", "from_revision": 42, "to_revision": 43})",
       "started RO-8 (vector) r42 \u2192 r43\n"},
      {"rollout state change", render_rollout_state, R"({"number": 8, "state": "paused"})",
       "RO-8: paused\n"},
      {"rollout state change without number", render_rollout_state, R"({"state": "aborted"})",
       "RO-null: aborted\n"},
      {"pin list: agent or kinds and selector as target", render_pins,
       R"({"items": [
            {"id": "p1", "revision": 40, "agent_id": "ag-1", "agents": 1, "active_now": true,
             "starts_at": "2024-05-01T12:00:00.5Z", "expires_at": null, "reason": "debug"},
            {"id": "p2", "revision": 39, "agent_id": null, "agent_kinds": ["telegraf"],
             "selector": {"matchLabels": {"role": "web"}}, "agents": 12, "active_now": false},
            {"id": "p3", "agent_kinds": ["vector", "telegraf"], "selector": {}}]})",
       "ID  REVISION  TARGET                                   AGENTS  ACTIVE  FROM                  UNTIL  REASON\n"
       "p1  r40       agent ag-1                               1       yes     2024-05-01T12:00:00Z  -      debug\n"
       "p2  r39       telegraf {\"matchLabels\":{\"role\":\"web\"}}  12      no      -                     -      -\n"
       "p3  rnull     vector,telegraf (all hosts)              -       -       -                     -      -\n"},
      {"pin create", render_pin_created, R"({"id": "p4", "revision": 40, "agents": 3})",
       "pin p4 to r40: 3 agent(s)\n"},
  };
}

// A new printer needs only an entry in rollouts_cases() to be covered by this test and the two
// below.
TEST(RenderRollouts, TableTexts) { expect_table_texts(rollouts_cases()); }
TEST(RenderRollouts, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(rollouts_cases()); }
TEST(RenderRollouts, AnyReplyShapeRenders) { expect_any_shape_renders(rollouts_cases()); }

}  // namespace
}  // namespace wick
