// `wickctl placements` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"

namespace wick {
namespace {

// The reply carries a next_cursor, but no second exchange is scripted and the expected table holds
// the first reply's groups alone, so the cursor must be ignored.
TEST(PlacementsScenario, OneRequestAndItsGroups) {
  // Group eu asks for 3 and has 2 hosts, so it shows 2/3 and a shortfall of 1; us has 2 for a
  // count of 1, which shows 2/1 and 0. The placement without groups adds no row. The array reply
  // fails in JSON mode because the reply must be an object whatever the output.
  run_scenarios({
      {.name = "one page; a group over its count has no shortfall",
       .args = {"placements"},
       .exchanges = {{.target = "/api/v1/placements",
                      .reply =
                          json_reply(200, R"({"items": [{"name": "edge", "owner": "ops", "label": "zone", "groups": [
                               {"spread_value": "eu", "count": 3, "hosts": ["a", "b"]},
                               {"spread_value": "us", "count": 1, "hosts": ["c", "d"]}]},
                              {"name": "empty"}], "next_cursor": "more"})")}},
       .out = "PLACEMENT  OWNER  LABEL  SPREAD  PICKED  SHORTFALL  HOSTS\n"
              "edge       ops    zone   eu      2/3     1          a,b\n"
              "edge       ops    zone   us      2/1     0          c,d\n"},
      {.name = "JSON mode prints the reply",
       .args = {"placements", "-o", "json"},
       .exchanges = {{.target = "/api/v1/placements", .reply = json_reply(200, R"({"items": []})")}},
       .out = "{\n  \"items\": []\n}\n"},
      {.name = "a reply the table could not read fails in JSON mode too",
       .args = {"placements", "-o", "json"},
       .exchanges = {{.target = "/api/v1/placements", .reply = json_reply(200, "[]")}},
       .err = "error: the reply to GET /api/v1/placements is not a JSON object\n",
       .status = 1},
  });
  // The parser itself refuses the extra word, which is why read_placements_command can ignore its
  // matches.
  expect_parser_refusals({
      parser_refusal("placements takes no arguments", {"placements", "x"}, "error: unexpected argument 'x' found\n"),
  });
}

}  // namespace
}  // namespace wick
