// `enrollment-token` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

TEST(EnrollmentTokenScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "enrollment-token revoke by name",
       .args = {"enrollment-token", "revoke", "ci"},
       .exchanges = {{.target = "/api/v1/enrollment-tokens",
                      .reply = json_reply(200, R"({"items":[{"name":"ci","id":"e1"}]})")},
                     {.method = "DELETE", .target = "/api/v1/enrollment-tokens/e1", .reply = json_reply(204, "")}},
       .out = "revoked enrollment token e1\n"},
  });
}

}  // namespace
}  // namespace wick
