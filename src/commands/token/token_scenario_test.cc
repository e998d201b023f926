// `token` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

TEST(TokenScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "token create: no idempotency key, secret alone on stdout",
       .args = {"token", "create", "ci"},
       .exchanges = {{.method = "POST", .target = "/api/v1/tokens",
                      .json_body = R"({"expires_at":null,"name":"ci","service_account_id":null})",
                      .headers = {{"idempotency-key", std::nullopt}},
                      .reply = json_reply(201, R"({"token":"wkt_new","name":"ci","id":"k1"})")}},
       .out = "wkt_new\n",
       .err = "token ci (k1): shown once, store it now\n"},
  });
}

}  // namespace
}  // namespace wick
