// `wickctl releases` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"

namespace wick {
namespace {

// The whole output for a reply without items: with no row to widen them, the columns are as wide
// as their headings and two spaces apart.
const char* const kReleasesHeader = "AGENT KIND  REVISION  ROLLOUT  SET\n";

// In the first row vector has no revision, rollout or time, and each missing member shows as a
// dash; one exchange is scripted although the reply carries a cursor. In the control character row
// the width is counted on the escaped text: the escape character takes four places, the name 14,
// and REVISION starts after 14 + 2. JSON mode keeps the member extra, which no column shows. The
// 403 prints its detail, not its title, and ends 1.
TEST(ReleasesScenario, OneRequestAndItsTexts) {
  run_scenarios({
      {.name = "one GET, no paging: a cursor in the reply is not followed",
       .args = {"releases"},
       .exchanges = {{.target = "/api/v1/releases",
                      .reply = json_reply(200, R"({"items": [{"agent_kind": "telegraf", "revision": 43,
                                                               "rollout_id": "RO-7",
                                                               "set_at": "2025-03-04T09:12:30Z"},
                                                              {"agent_kind": "vector"}],
                                                    "next_cursor": "c2"})")}},
       .out = "AGENT KIND  REVISION  ROLLOUT  SET\n"
              "telegraf    43        RO-7     2025-03-04T09:12:30Z\n"
              "vector      -         -        -\n"},
      {.name = "JSON mode prints the reply as received",
       .args = {"-o", "json", "releases"},
       .exchanges = {{.target = "/api/v1/releases",
                      .reply = json_reply(200, R"({"items": [{"agent_kind": "vector", "extra": true}]})")}},
       .out = "{\n  \"items\": [\n    {\n      \"agent_kind\": \"vector\",\n      \"extra\": true\n    }\n  ]\n}\n"},
      {.name = "a server's control characters are escaped in the table",
       .args = {"releases"},
       .exchanges = {{.target = "/api/v1/releases",
                      .reply = json_reply(200, R"({"items": [{"agent_kind": "vec\u001b[31mtor", "revision": 1}]})")}},
       .out = "AGENT KIND      REVISION  ROLLOUT  SET\n"
              "vec\\x1b[31mtor  1         -        -\n"},
      {.name = "an empty list is the header alone",
       .args = {"releases"},
       .exchanges = {{.target = "/api/v1/releases", .reply = json_reply(200, R"({"items": []})")}},
       .out = kReleasesHeader},
      {.name = "a refusal prints nothing on stdout",
       .args = {"releases"},
       .exchanges = {{.target = "/api/v1/releases",
                      .reply = json_reply(403, R"({"title": "Forbidden", "detail": "no"})")}},
       .err = "error: 403 no\n",
       .status = 1},
  });
}

// Neither row scripts an exchange: the parser refuses both lines, as the command takes no argument
// and has no option named --selector.
TEST(ReleasesScenario, GrammarRefusals) {
  expect_parser_refusals({
      parser_refusal("an argument", {"releases", "x"}, "error: unexpected argument 'x' found"),
      parser_refusal("a subcommand's option", {"releases", "--selector", "a"},
                     "error: unexpected argument '--selector' found"),
  });
}

}  // namespace
}  // namespace wick
