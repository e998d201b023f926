// `team` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/lookup_replies.h"

namespace wick {
namespace {

// The first scenario walks the full chain: "ops" is looked up as t-1, "alice" as u-1, and both ids
// land in the PUT path. The second ends after the team listing with status 1, so the team itself
// is not requested.
TEST(TeamScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "team member add",
       .args = {"team", "member", "add", "ops", "alice"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000", .reply = json_reply(200, kTeams)},
                     {.target = "/api/v1/users?q=alice&limit=1000", .reply = json_reply(200, kAlice)},
                     {.method = "PUT",
                      .target = "/api/v1/teams/t-1/members/u-1",
                      .json_body = "{}",
                      .reply = json_reply(204, "")}},
       .out = "added alice to ops\n"},
      {.name = "team show of an unknown team",
       .args = {"team", "show", "dev"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000", .reply = json_reply(200, kTeams)}},
       .err = "error: no team \"dev\"\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
