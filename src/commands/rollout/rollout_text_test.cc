/*
 * Pins the exact text of format_rollout, spaces included, for a full rollout, one without stages,
 * an empty object and a JSON value that is no object. Each case is parsed from JSON text and
 * compared as a whole string, so a change to a label, a column or a placeholder shows up here.
 */
#include "commands/rollout/rollout_text.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Members printed as raw JSON show null after their prefix, as in RO-null, while text fields show
// a dash. Both the empty object and the bare string must give this.
const char* const kNothingKnown =
    "rollout:     RO-null -\n"
    "state:       -\n"
    "revisions:   rnull → rnull\n"
    "change sets: -\n"
    "policy:      -\n"
    "created:     - by -\n";

TEST(FormatRollout, Golden) {
  struct Case {
    const char* name;
    const char* rollout;
    const char* text;
  };
  // In the first case stage 2 has an agents_applied of 9223372036854775808, one past the int64
  // maximum, which reads as 0, while -1 is kept. Stage 1's guardrail has no name, so its cell
  // starts with a space and its row has one more blank before -/- than the column gap needs.
  const Case cases[] = {
      {"stages and guardrails",
       R"({"number": 4, "agent_kind": "telegraf", "state": "halted",
           "halt_reason": "guardrail breached", "from_revision": 10, "to_revision": 11,
           "change_sets": [4, 7], "policy": "default",
           "created_at": "2024-05-01T12:34:56.789012+00:00", "created_by": "alice",
           "stages": [
             {"idx": 0, "name": "canary", "state": "done", "agents_applied": 3, "bake_time": "10m",
              "guardrails": [{"name": "errors", "value": 0.123, "threshold": 0.05, "ok": false},
                             {"name": "latency", "value": 5, "threshold": 10, "ok": true}]},
             {"idx": 1, "name": "all", "state": "pending", "agents_applied": "3",
              "agents_total": 2.0, "guardrails": [{"value": "high", "ok": null}]},
             {"idx": 2, "name": "rest", "agents_applied": 9223372036854775808,
              "agents_total": -1, "guardrails": []}]})",
       "rollout:     RO-4 telegraf\n"
       "state:       halted: guardrail breached\n"
       "revisions:   r10 → r11\n"
       "change sets: CS-4, CS-7\n"
       "policy:      default\n"
       "created:     2024-05-01T12:34:56Z by alice\n"
       "\n"
       "#  STAGE   STATE    APPLIED  BAKE  GUARDRAILS\n"
       "0  canary  done     3/0      10m   errors 0.12/0.05 BREACHED; latency 5.00/10 ok\n"
       "1  all     pending  0/0      -      -/- ?\n"
       "2  rest    -        0/-1     -     -\n"},
      {"without stages no empty line follows",
       R"({"number": 5, "agent_kind": "vector", "state": "running", "halt_reason": null,
           "from_revision": 1, "to_revision": 2, "change_sets": [], "stages": []})",
       "rollout:     RO-5 vector\n"
       "state:       running\n"
       "revisions:   r1 → r2\n"
       "change sets: -\n"
       "policy:      -\n"
       "created:     - by -\n"},
      {"missing members show null references and dashes", "{}", kNothingKnown},
      {"not an object", R"("x")", kNothingKnown},
  };
  for (const Case& c : cases) EXPECT_EQ(format_rollout(Json::parse(c.rollout)), c.text) << c.name;
}

}  // namespace
}  // namespace wick
