// `tenant` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// `B` has a limit but no usage, so its left side is `-`. The second reply is valid JSON with
// status 200 but a bare string; the client refuses it, as the renderer would accept it and print
// dashes.
TEST(TenantScenarios, Show) {
  run_scenarios({
      {.name = "tenant show",
       .args = {"tenant", "show"},
       .exchanges = {{.target = "/api/v1/tenant",
                      .reply = json_reply(200, R"({"slug":"acme","display_name":"Acme","state":"active",)"
                                               R"("usage":{"A":3},"limits":{"A":10,"B":5}})")}},
       .out = "tenant: acme (Acme)\nstate:  active\nA:      3 / 10\nB:      - / 5\n"},
      {.name = "tenant show of a wrong-shaped reply: an error, not a block of dashes",
       .args = {"tenant", "show"},
       .exchanges = {{.target = "/api/v1/tenant", .reply = json_reply(200, R"("odd")")}},
       .err = "error: the reply to GET /api/v1/tenant is not a JSON object\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
