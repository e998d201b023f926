/*
 * Drives the `rollout`, `pin` and `releases` families through check_family_case, and checks the
 * progress line on its own. A case pairs a command line with the replies handed to it and states
 * what must come of them: the requests with their bodies, and the output, error or exit status.
 * Requests and replies are listed in the order they happen, so a case also fixes which lookup
 * comes before which post. Cases without requests pin down input that must be refused before
 * anything is sent.
 */
#include <gtest/gtest.h>

#include "commands/rollout/rollout_progress.h"
#include "commands/testing/family_line.h"
#include "core/json.h"

namespace wick {
namespace {

// Covers references, `start`, `list` and `wait`. A reference is kept as typed in the path and
// encoded as one segment, so "RO-1/a b" becomes RO-1%2Fa%20b, while the printed number comes from
// the reply. A query value is form-encoded instead: "in progress" becomes in+progress. A reason or
// policy that was not given is sent as an explicit null, not left out of the body.
TEST(RolloutCommand, RequestsAndOutput) {
  // In the halted `wait` case four polls give three lines: the second reply yields the same text
  // as the first and is not printed again. "Completed" with a capital does not end the wait, as
  // states are matched exactly. The last reply has current_stage 1 but only one stage, so its line
  // has no stage part. Progress goes to err, which leaves out holding nothing but the final
  // reply's JSON.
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
      {.name = "start with --to sends no revision lookup",
       .args = {"start", "glimmerwick-agent", "--to", "-7", "--policy", "canary"},
       .replies = {{201, R"({"number":4})"}},
       .requests = {"POST /api/v1/rollouts"},
       .bodies = {R"({"agent_kind":"glimmerwick-agent","policy":"canary","to_revision":-7})"},
       .out = "started RO-4 (-) rnull \u2192 rnull\n"},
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
       .replies = {{200, R"({"number":5,"state":"running","current_stage":0,"stages":[{"name":"canary","state":"baking","agents_applied":1,"agents_total":2}]})"},
                   {200, R"({"number":5,"state":"running","current_stage":0,"stages":[{"name":"canary","state":"baking","agents_applied":1,"agents_total":2}]})"},
                   {200, R"({"number":5,"state":"Completed"})"},
                   {200, R"({"number":5,"state":"halted","current_stage":1,"stages":[{}]})"}},
       .requests = {"GET /api/v1/rollouts/5", "GET /api/v1/rollouts/5", "GET /api/v1/rollouts/5",
                    "GET /api/v1/rollouts/5"},
       .out = "{\n  \"current_stage\": 1,\n  \"number\": 5,\n  \"stages\": [\n    {}\n  ],\n  \"state\": \"halted\"\n}\n",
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
  // The family name is passed separately, so `args` starts at the subcommand.
  for (const FamilyCase& c : cases) check_family_case("rollout", c);
}

// Checks the text directly, without a command or a poll, for replies whose members are missing, of
// the wrong type or out of range. None of them may throw, since `wait` prints this line for
// whatever the server sends.
TEST(RolloutCommand, ProgressLine) {
  struct Case {
    const char* reply;
    const char* line;
  };
  // Index 2 with two stages, index -1 and the floating-point 0.0 all give the short form. The
  // state 7 is no text and becomes empty, which leaves the space before the colon in "RO-2 : stage
  // b". Of the counts, -3 is a valid signed integer and is kept, while 1e30, 2.5 and
  // 18446744073709551615, which is beyond the signed 64-bit range, read as 0.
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
  // EXPECT_EQ carries on after a mismatch, so the remaining rows still run; the streamed reply
  // tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(rollout_progress_line(Json::parse(c.reply)), c.line) << c.reply;
}

// Covers both ways to create a pin, by selector and by agent, and the order of the checks. The
// selector "((" cannot be parsed, yet the error expected is the missing --kind, so that check has
// to come first. The refused command lines list no requests: a bad one must fail before the host
// lookup or the post.
TEST(PinCommand, RequestsAndOutput) {
  // An agent pin takes two requests: the host is read first, and the id found there, a-7, goes
  // into the body in place of a selector and kinds. Repeated kinds are sent in the order typed,
  // duplicates included. Times are passed on as text, so "later" reaches the server unchanged.
  const std::vector<FamilyCase> cases = {
      {.name = "a selector pin keeps repeated kinds and sends unset times as null",
       .args = {"create", "--revision", "9", "--selector", "env=prod", "--kind", "telegraf", "--kind",
                "vector", "--kind", "telegraf", "--reason", "freeze"},
       .replies = {{201, R"({"id":"p1","revision":9,"agents":4})"}},
       .requests = {"POST /api/v1/pins"},
       .bodies = {R"({"agent_kinds":["telegraf","vector","telegraf"],"expires_at":null,"reason":"freeze","revision":9,"selector":{"matchLabels":{"env":"prod"}},"starts_at":null})"},
       .out = "pin p1 to r9: 4 agent(s)\n"},
      {.name = "an agent pin copies the agent's id",
       .args = {"create", "--revision", "9", "--agent", "web 1", "--reason", "r", "--from",
                "2026-01-01T00:00:00Z", "--until", "later"},
       .replies = {{200, R"({"name":"web 1","agents":[{"id":"a-7","kind":"vector"}]})"},
                   {201, R"({"id":"p2","revision":9,"agents":1})"}},
       .requests = {"GET /api/v1/hosts/web%201", "POST /api/v1/pins"},
       .bodies = {R"({"agent_id":"a-7","expires_at":"later","reason":"r","revision":9,"starts_at":"2026-01-01T00:00:00Z"})"},
       .out = "pin p2 to r9: 1 agent(s)\n"},
      {.name = "a selector pin without --kind fails before the selector is parsed",
       .args = {"create", "--revision", "1", "--selector", "((", "--reason", "r"},
       .error = "a selector pin needs --kind"},
      {.name = "an unparsable selector sends nothing",
       .args = {"create", "--revision", "1", "--selector", "a in (", "--kind", "vector", "--reason", "r"},
       .error = "invalid selector: unbalanced ("},
      {.name = "an agent pin with two kinds sends nothing",
       .args = {"create", "--revision", "1", "--agent", "h", "--kind", "vector", "--kind", "telegraf",
                "--reason", "r"},
       .error = "an agent pin takes one --kind"},
      {.name = "neither selector nor agent",
       .args = {"create", "--revision", "1", "--kind", "vector", "--reason", "r"},
       .error = "give --selector with --kind, or --agent HOST"},
      {.name = "a missing revision is a reading error",
       .args = {"create", "--selector", "a=b", "--kind", "vector", "--reason", "r"},
       .error = "error: the following required argument was not provided: revision\n"},
      {.name = "delete ignores the reply and confirms with the id as typed",
       .args = {"delete", "a/b"},
       .replies = {{200, R"({"whatever":1})"}},
       .requests = {"DELETE /api/v1/pins/a%2Fb"},
       .out = "deleted pin a/b\n"},
      {.name = "delete in JSON mode prints the id alone",
       .args = {"delete", "abc"},
       .replies = {{200, R"({"whatever":1})"}},
       .requests = {"DELETE /api/v1/pins/abc"},
       .out = "{\n  \"deleted\": \"abc\"\n}\n",
       .json = true},
      {.name = "list reads one page",
       .args = {"list"},
       .replies = {{200, R"({"items":[],"next_cursor":"c"})"}},
       .requests = {"GET /api/v1/pins"},
       .out = "ID  REVISION  TARGET  AGENTS  ACTIVE  FROM  UNTIL  REASON\n"},
  };
  // `list` here expects a single request although its reply carries a next_cursor.
  for (const FamilyCase& c : cases) check_family_case("pin", c);
}

// The cursor "x" in the reply must not lead to a second request. The item has no rollout or set,
// and both cells show "-".
TEST(ReleasesCommand, ReadsOnePage) {
  check_family_case("releases",
                    {.name = "releases",
                     .replies = {{200, R"({"items":[{"agent_kind":"vector","revision":3}],"next_cursor":"x"})"}},
                     .requests = {"GET /api/v1/releases"},
                     .out = "AGENT KIND  REVISION  ROLLOUT  SET\nvector      3         -        -\n"});
}

}  // namespace
}  // namespace wick
