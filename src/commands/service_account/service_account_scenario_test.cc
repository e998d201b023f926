// `service-account` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

TEST(ServiceAccountScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "service-account delete",
       .args = {"service-account", "delete", "bot", "-o", "json"},
       .exchanges = {{.target = "/api/v1/service-accounts",
                      .reply = json_reply(200, R"({"items":[{"name":"bot","id":"s1"}]})")},
                     {.method = "DELETE", .target = "/api/v1/service-accounts/s1", .reply = json_reply(204, "")}},
       .out = "{\n  \"ok\": true\n}\n"},
  });
}

}  // namespace
}  // namespace wick
