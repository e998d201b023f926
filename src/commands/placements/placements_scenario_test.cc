// `wickctl placements` end to end against the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/server_scenario.h"

namespace wick {
namespace {

TEST(PlacementsScenario, OneRequestAndItsGroups) {
  expect_scenarios({
      {"one page; a group over its count has no shortfall",
       {"placements"},
       {{"GET", "/api/v1/placements",
         {json_reply(200, R"({"items": [{"name": "edge", "owner": "ops", "label": "zone", "groups": [
                               {"spread_value": "eu", "count": 3, "hosts": ["a", "b"]},
                               {"spread_value": "us", "count": 1, "hosts": ["c", "d"]}]},
                              {"name": "empty"}], "next_cursor": "more"})")}}},
       {{"GET /api/v1/placements"}},
       "PLACEMENT  OWNER  LABEL  SPREAD  PICKED  SHORTFALL  HOSTS\n"
       "edge       ops    zone   eu      2/3     1          a,b\n"
       "edge       ops    zone   us      2/1     0          c,d\n"},
      {"JSON mode prints the reply",
       {"placements", "-o", "json"},
       {{"GET", "/api/v1/placements", {json_reply(200, "[]")}}},
       {{"GET /api/v1/placements"}},
       "[]\n"},
      parser_refusal("placements takes no arguments", {"placements", "x"}, "error: unexpected argument 'x' found\n"),
  });
}

}  // namespace
}  // namespace wick
