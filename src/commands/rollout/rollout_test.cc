/*
 * Tests the rollout commands at two levels. Command cases run a subcommand against listed replies
 * and check the requests, bodies, output and exit status. Rendering cases feed JSON straight to
 * the printers and formatters and compare the exact text. The list from rollouts_cases is shared
 * by three tests, which look at the same renderers in table mode, in JSON mode and with replies of
 * other shapes, while FormatRollout fixes the layout of the detail block and the stage table.
 */
#include <gtest/gtest.h>

#include "commands/rollout/rollout_render.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Follows each kind of subcommand from its arguments to its output. Without --to, `start` needs
// two requests: the revision 41 read by the first becomes to_revision in the second. If the first
// reply holds the text "41" instead of an integer, the post must not happen, so that case lists
// the GET alone. With --to the lookup is skipped, and -7 has to be read as the option's value, not
// as another option.
TEST(RolloutCommand, RequestsAndOutput) {
  // The `wait` cases list one request for each poll. Polling goes on through "running" and
  // "Completed", which differs from the final state "completed" by its capital, and stops at
  // "halted" with status 3. A 404 also ends it, with an error made of the status and the reply's
  // detail, after the line for the earlier poll has been printed.
  const std::vector<FamilyCase> cases = {
      {.name = "an action posts to the reference's own path with a null reason",
       .args = {"abort", "12"},
       .replies = {{200, R"({"number":12,"state":"aborting"})"}},
       .requests = {"POST /api/v1/rollouts/12/abort"},
       .bodies = {R"({"reason":null})"},
       .out = "RO-12: aborting\n"},
      {.name = "a prefixed reference with a slash and a space is one encoded segment",
       .args = {"start-stage", "RO-1/a b", "--reason", "hotfix"},
       .replies = {{200, R"({"number":1,"state":"running"})"}},
       .requests = {"POST /api/v1/rollouts/RO-1%2Fa%20b/start-stage"},
       .bodies = {R"({"reason":"hotfix"})"},
       .out = "RO-1: running\n"},
      {.name = "start without --to reads the latest revision first",
       .args = {"start", "telegraf"},
       .replies = {{200, R"({"revision":41})"},
                   {201, R"({"number":3,"agent_kind":"telegraf","from_revision":40,"to_revision":41})"}},
       .requests = {"GET /api/v1/spec/revisions/latest", "POST /api/v1/rollouts"},
       .bodies = {R"({"agent_kind":"telegraf","policy":null,"to_revision":41})"},
       .out = "started RO-3 (telegraf) r40 \u2192 r41\n"},
      {.name = "start with --to sends no revision lookup; the kind and revision asked for where the reply has none",
       .args = {"start", "glimmerwick-agent", "--to", "-7", "--policy", "canary"},
       .replies = {{201, R"({"number":4})"}},
       .requests = {"POST /api/v1/rollouts"},
       .bodies = {R"({"agent_kind":"glimmerwick-agent","policy":"canary","to_revision":-7})"},
       .out = "started RO-4 (glimmerwick-agent) rnull \u2192 r-7\n"},
      {.name = "a latest revision that is no integer stops before the start",
       .args = {"start", "vector"},
       .replies = {{200, R"({"revision":"41"})"}},
       .requests = {"GET /api/v1/spec/revisions/latest"},
       .error = "no revision in {\"revision\":\"41\"}"},
      {.name = "list sends the state form-encoded before the paging",
       .args = {"list", "--state", "in progress"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/rollouts?state=in+progress&limit=1000"},
       .out = "ROLLOUT  AGENT KIND  STATE  REVISIONS  STAGE  CREATED\n"},
      {.name = "list without a state sends the paging alone",
       .args = {"list"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/rollouts?limit=1000"},
       .out = "ROLLOUT  AGENT KIND  STATE  REVISIONS  STAGE  CREATED\n"},
      {.name = "wait on a completed rollout prints one progress line and exits 0",
       .args = {"wait", "5"},
       .replies = {{200, R"({"number":5,"state":"completed"})"}},
       .requests = {"GET /api/v1/rollouts/5"},
       .out = "{\n  \"number\": 5,\n  \"state\": \"completed\"\n}\n",
       .err = "RO-5 completed\n",
       .status = 0,
       .json = true},
      {.name = "wait prints a repeated line once and exits 3 on halted",
       .args = {"wait", "5"},
       .replies =
           {{200,
             R"({"number":5,"state":"running","current_stage":0,"stages":[{"name":"canary","state":"baking","agents_applied":1,"agents_total":2}]})"},
            {200,
             R"({"number":5,"state":"running","current_stage":0,"stages":[{"name":"canary","state":"baking","agents_applied":1,"agents_total":2}]})"},
            {200, R"({"number":5,"state":"Completed"})"},
            {200, R"({"number":5,"state":"halted","current_stage":1,"stages":[{}]})"}},
       .requests = {"GET /api/v1/rollouts/5", "GET /api/v1/rollouts/5", "GET /api/v1/rollouts/5",
                    "GET /api/v1/rollouts/5"},
       .out =
           "{\n  \"current_stage\": 1,\n  \"number\": 5,\n  \"stages\": [\n    {}\n  ],\n  \"state\": \"halted\"\n}\n",
       .err = "RO-5 running: stage canary baking 1/2\nRO-5 Completed\nRO-5 halted\n",
       .status = 3,
       .json = true},
      {.name = "a failed poll ends the wait with its error",
       .args = {"wait", "5"},
       .replies = {{200, R"({"state":"queued"})"}, {404, R"({"detail":"gone"})"}},
       .requests = {"GET /api/v1/rollouts/5", "GET /api/v1/rollouts/5"},
       .err = "RO-null queued\n",
       .error = "404 gone"},
  };
  // A reply list must hold an entry for each request its case expects, in the same order.
  for (const FamilyCase& c : cases) check_family_case("rollout", c);
}

// Feeds the formatter replies that a well-behaved server would not send, to fix what stands in for
// each unusable member.
TEST(RolloutCommand, ProgressLine) {
  struct Case {
    const char* reply;
    const char* line;
  };
  // An empty object gives "RO-null " with a trailing space, because the separator is written
  // before the empty state. The third to fifth rows probe the index just past the end, below zero
  // and of a floating-point type. The last two probe the counts: only signed 64-bit integers are
  // taken, so -3 stays, while 1e30, 2.5 and the largest unsigned 64-bit number become 0.
  const Case cases[] = {
      {R"({})", "RO-null "},
      {R"({"number":2,"state":7,"current_stage":1,"stages":[{},{"name":"b"}]})", "RO-2 : stage b - 0/0"},
      {R"({"number":2,"state":"s","current_stage":2,"stages":[{},{}]})", "RO-2 s"},
      {R"({"number":2,"state":"s","current_stage":-1,"stages":[{}]})", "RO-2 s"},
      {R"({"number":2,"state":"s","current_stage":0.0,"stages":[{}]})", "RO-2 s"},
      {R"({"number":2,"state":"s","current_stage":0,"stages":[{"agents_applied":-3,"agents_total":1e30}]})",
       "RO-2 s: stage - - -3/0"},
      {R"({"number":2,"state":"s","current_stage":0,"stages":[{"agents_applied":18446744073709551615,"agents_total":2.5}]})",
       "RO-2 s: stage - - 0/0"},
  };
  // The reply is streamed into the failure message because the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(rollout_progress_line(Json::parse(c.reply)), c.line) << c.reply;
}

// The reply for the `rollout show` case. It serves twice: as the input of render_rollout and,
// through format_rollout, as the source of the expected text. That case therefore checks only that
// the printer passes on the formatter's text; the layout itself is fixed by FormatRollout.
const char* const kRollout =
    R"({"number": 7, "agent_kind": "telegraf", "state": "running", "from_revision": 41,
        "to_revision": 42, "change_sets": [12], "policy": "canary",
        "created_at": "2024-05-01T12:34:56.5Z", "created_by": "ann",
        "stages": [{"idx": 0, "name": "canary", "state": "done", "agents_applied": 2,
                    "agents_total": 2, "bake_time": "10m", "guardrails": []}]})";

// Each case holds a name, a renderer, a reply and the expected table-mode text. The list command
// has no printer of its own here, so rows_renderer makes one from the headers and the row
// function. A case added here is run by all three RenderRollouts tests.
std::vector<GoldenCase> rollouts_cases() {
  // In the list case only rollout 7 shows a stage name: its index 1 picks "all". Rollouts 6, 5 and
  // 4 have the indexes 2 of two stages, -1 and 0.0, none of them valid. The last item's index 0 is
  // valid, but its stage has no name, so the cell is "-" all the same. The fraction of a second in
  // created_at is dropped.
  return {
      {"rollout list: the current stage only at a valid index", rows_renderer(rollout_row_headers(), rollout_row),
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
      {"rollout list without items", rows_renderer(rollout_row_headers(), rollout_row), "{}",
       "ROLLOUT  AGENT KIND  STATE  REVISIONS  STAGE  CREATED\n"},
      {"rollout show", render_rollout, kRollout, format_rollout(Json::parse(kRollout))},
      {"rollout start", render_rollout_started,
       R"({"number": 8, "agent_kind": "vector", "from_revision": 42, "to_revision": 43})",
       "started RO-8 (vector) r42 \u2192 r43\n"},
      {"rollout state change", render_rollout_state, R"({"number": 8, "state": "paused"})", "RO-8: paused\n"},
      {"rollout state change without number", render_rollout_state, R"({"state": "aborted"})", "RO-null: aborted\n"},
  };
}

TEST(RenderRollouts, TableTexts) { expect_table_texts(rollouts_cases()); }
// Uses the same replies, but the expected table texts play no part: in JSON mode a printer puts
// out the reply itself.
TEST(RenderRollouts, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(rollouts_cases()); }
TEST(RenderRollouts, AnyReplyShapeRenders) { expect_any_shape_renders(rollouts_cases()); }

// The detail block when no member can be read. The placeholders differ by member: numbers and
// revisions show as null, the other texts as "-". The created line joins two members, hence "- by
// -".
const char* const kNothingKnown =
    "rollout:     RO-null -\n"
    "state:       -\n"
    "revisions:   rnull → rnull\n"
    "change sets: -\n"
    "policy:      -\n"
    "created:     - by -\n";

// Compares whole texts, so a change in column widths, in padding or in the empty line before the
// table shows up here.
TEST(FormatRollout, Golden) {
  struct Case {
    const char* name;
    const char* rollout;
    const char* text;
  };
  // In the first case 0.123 is rounded to 0.12 and 5 becomes 5.00, while thresholds are printed as
  // they came. The first stage has no total and shows 3/0. In the second, the text "3" and the
  // floating-point 2.0 are no integers and give 0/0. In the third, 9223372036854775808 is one more
  // than a signed 64-bit integer can hold and reads as 0, but -1 is kept. The last case is a bare
  // string: looking up members in it must act as if they were absent.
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
