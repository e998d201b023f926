// `wickctl targets` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"

namespace wick {
namespace {

// Runs each read subcommand from its arguments to the printed text, with the expected request
// target and the scripted reply in between. The targets pin how paths and queries are built; the
// outputs pin which members the renderers pick and how gaps are shown.
TEST(TargetsScenario, Reads) {
  // The two targets leave different gaps on purpose of the table below: t1 has no name and t2 no
  // address, so each shows "-" there. Both have a rack, but t2's is the number 3, and only strings
  // are printed, so its cell is "-" as well. The site of t2 alone is enough to add a SITE column,
  // which sorts after RACK. The set has no connection and no held_run, and both lines still
  // appear.
  const char* const set = R"({"name": "web", "owner": "ops", "source": "push", "version": {"version": 4},
                             "total": 2, "uses": ["layer-a"],
                             "targets": [{"key": "t1", "address": "10.0.0.1", "attrs": {"rack": "7"}},
                                         {"key": "t2", "name": "b", "attrs": {"site": "x", "rack": 3}}]})";
  // The list reply carries a next_cursor, yet one exchange is scripted, since these listings read
  // a single page. "010" must reach the path as 10, read as decimal and not as octal 8, and the
  // --q given beside it must not appear in the request. "a/b" becomes a%2Fb, because a bare slash
  // would split the name into two path segments. In the first diff the changed entry has no
  // "before", hence the "-" left of the arrow, and the absent "removed" list prints nothing. The
  // escapes \xE2\x86\x92 are the arrow's UTF-8 bytes.
  run_scenarios({
      {.name = "list: one page",
       .args = {"targets", "list"},
       .exchanges =
           {{.target = "/api/v1/targets",
             .reply = json_reply(
                 200, R"({"items": [{"name": "web", "version": {"version": 4, "count": 2}}], "next_cursor": "n"})")}},
       .out = "NAME  OWNER  SOURCE  CONNECTION  VERSION  TARGETS  USES\n"
              "web   -      -       -           4        2        -\n"},
      {.name = "show with a filter: a blank as %20",
       .args = {"targets", "show", "web", "--q", "rack 7"},
       .exchanges = {{.target = "/api/v1/targets/web?q=rack%207", .reply = json_reply(200, set)}},
       .out = "name:       web\n"
              "owner:      ops\n"
              "source:     push\n"
              "connection: -\n"
              "version:    4\n"
              "targets:    2\n"
              "uses:       layer-a\n"
              "held run:   -\n"
              "\n"
              "KEY  ADDRESS   NAME  RACK  SITE\n"
              "t1   10.0.0.1  -     7     -\n"
              "t2   -         b     -     x\n"},
      {.name = "a kept version, read as decimal, without the filter",
       .args = {"targets", "show", "web set", "--version", "010", "--q", "rack 7"},
       .exchanges = {{.target = "/api/v1/targets/web%20set/versions/10",
                      .reply = json_reply(
                          200,
                          R"({"version": 10, "count": 0, "created_at": "2024-05-01T12:00:00.5Z", "targets": []})")}},
       .out = "version: 10\n"
              "targets: 0\n"
              "created: 2024-05-01T12:00:00.5Z\n"
              "\n"
              "KEY  ADDRESS  NAME\n"},
      {.name = "versions",
       .args = {"targets", "versions", "a/b"},
       .exchanges = {{.target = "/api/v1/targets/a%2Fb/versions",
                      .reply = json_reply(200, R"({"items": [{"version": 2, "count": 5, "run_id": "r9"}]})")}},
       .out = "VERSION  TARGETS  RUN  CREATED\n"
              "2        5        r9   -\n"},
      {.name = "diff without --against: no query",
       .args = {"targets", "diff", "web", "5"},
       .exchanges = {{.target = "/api/v1/targets/web/versions/5/diff",
                      .reply = json_reply(
                          200, R"({"against": 4, "version": 5, "added": [{"key": "t3", "attrs": {"rack": "1"}}],
                              "changed": [{"after": {"key": "t1", "attrs": {"rack": "8"}}}]})")}},
       .out = "v4 \xE2\x86\x92 v5\n"
              "+ t3 rack=1\n"
              "~ t1 - \xE2\x86\x92 rack=8\n"},
      {.name = "diff --against",
       .args = {"targets", "diff", "web", "5", "--against", "3", "-o", "json"},
       .exchanges = {{.target = "/api/v1/targets/web/versions/5/diff?against=3", .reply = json_reply(200, "{}")}},
       .out = "{}\n"},
      {.name = "runs",
       .args = {"targets", "runs", "web"},
       .exchanges = {{.target = "/api/v1/targets/web/runs",
                      .reply = json_reply(200, R"({"items": [{"id": "r1", "trigger": "push", "state": "held",
                                         "effect": {"targets": {"count": 3, "added": 1, "removed": 0, "version": 6}}}]})")}},
       .out = "RUN  TRIGGER  STATE  TARGETS  ADDED  REMOVED  VERSION  CREATED\n"
              "r1   push     held   3        1      0        6        -\n"},
  });
  // These are refused by the grammar, so no server exchange is scripted. 4294967296 is one above
  // the largest 32-bit value and fails the range check. The negative numbers never get that far:
  // "-1" is taken for an option, which makes it an unexpected argument in the positional place and
  // leaves --against without a value. The words of each message are compared too, so a change to a
  // value name such as AGAINST shows up here.
  expect_parser_refusals({
      parser_refusal(
          "a version beyond 32 bits", {"targets", "show", "web", "--version", "4294967296"},
          "error: invalid value '4294967296' for '--version <VERSION>': 4294967296 is not in 0..=4294967295\n"),
      parser_refusal("a negative version", {"targets", "diff", "web", "-1"}, "error: unexpected argument '-1' found\n"),
      parser_refusal("a negative --against", {"targets", "diff", "web", "2", "--against", "-1"},
                     "error: a value is required for '--against <AGAINST>' but none was supplied\n"),
      parser_refusal("targets alone prints its help", {"targets"}, "Target sets: their targets, versions and pushes\n"),
  });
}

// Covers what a push sends and how the reply decides the exit status. The file's bytes go out
// unchanged as the body, and its extension sets the content type, with hosts.CSV showing that case
// does not matter. The output format option works before the subcommand as well as after it.
TEST(TargetsScenario, Push) {
  // The dry run answers with a non-empty "exceeded", so it prints that the push would be held and
  // ends with 3, although the request itself succeeded with 200. Its idempotency key may be any
  // value but has to be present. The applied push shows that 202 is accepted like 200. "Pending
  // approval" is not a spelling that counts as held, so that run ends with 0. A reply with no
  // state at all leaves the outcome open: the run is still printed in full, then the error goes to
  // stderr and the status is 1.
  run_scenarios({
      {.name = "a dry run that would be held, sent as CSV",
       .args = {"targets", "push", "web", "hosts.CSV", "--dry-run"},
       .files = {{"hosts.CSV", "key\nt1\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/targets/web/push?dry_run=true",
                      .raw_body = "key\nt1\n",
                      .headers = {{"content-type", "text/csv"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(200, R"({"exceeded": ["removed"], "approver": "ops",
                                         "effect": {"targets": {"set": "web", "count": 1}}})")}},
       .out = "target set:      web\n"
              "targets:         1\n"
              "added:           -\n"
              "removed:         -\n"
              "changed:         -\n"
              "version written: -\n"
              "agents changed:  - of -\n"
              "would be held: exceeds removed (decided by ops)\n",
       .status = 3},
      {.name = "a real push that was applied",
       .args = {"-o", "json", "targets", "push", "w x", "t.json"},
       .files = {{"t.json", "[]"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/targets/w%20x/push",
                      .raw_body = "[]",
                      .headers = {{"content-type", "application/json"}},
                      .reply = json_reply(202, R"({"state": "applied"})")}},
       .out = "{\n  \"state\": \"applied\"\n}\n"},
      {.name = "a state of the server's own spelling: not held, 0",
       .args = {"-o", "json", "targets", "push", "web", "t.json"},
       .files = {{"t.json", "[]"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/targets/web/push",
                      .raw_body = "[]",
                      .reply = json_reply(200, R"({"state": "Pending approval"})")}},
       .out = "{\n  \"state\": \"Pending approval\"\n}\n"},
      {.name = "a run without a state may be held: printed, then an error",
       .args = {"targets", "push", "web", "t.json"},
       .files = {{"t.json", "[]"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/targets/web/push",
                      .raw_body = "[]",
                      .reply = json_reply(200, R"({"id": "r9", "effect": {"targets": {"set": "web"}}})")}},
       .out = "run:      r9\nstate:    -\nerror:    -\nexceeded: -\napprover: -\ncreated:  -\n"
              "target set:      web\ntargets:         -\nadded:           -\nremoved:         -\n"
              "changed:         -\nversion written: -\nagents changed:  - of -\n",
       .err = "error: the run has no state\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
