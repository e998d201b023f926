// `user` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// The list scenario shows that JSON output is not the raw reply: the server sends only `items`,
// and a null `next_cursor` is added. In the last one "al" equals one member's subject and,
// ignoring case, another's e-mail address, so the lookup is the only request and the status is 2,
// not 1.
TEST(UserScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "user list",
       .args = {"user", "list", "-o", "json"},
       .exchanges = {{.target = "/api/v1/users?limit=1000", .reply = json_reply(200, R"({"items":[]})")}},
       .out = "{\n  \"items\": [],\n  \"next_cursor\": null\n}\n"},
      {.name = "user add",
       .args = {"user", "add", "bob"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/users",
                      .json_body = R"({"username":"bob"})",
                      .reply = json_reply(201, R"({"id":"u9"})")}},
       .out = "added bob (u9)\n"},
      {.name = "user disable, ambiguous: usage error",
       .args = {"user", "disable", "al"},
       .exchanges = {{.target = "/api/v1/users?q=al&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"subject":"al","id":"1"},{"email":"Al","id":"2"}]})")}},
       .err = "error: \"al\" matches several members; give the id\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
