// A process started with a standard stream closed: the stream's number is
// held for it, so that output meant for it fails as a write instead of
// going into whatever file or socket would otherwise take that number.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

const char* const kClosedOutput = "error: writing to standard output: Bad file descriptor (os error 9)\n";

TEST(StandardDescriptors, ClosedStandardOutputFailsTheWrite) {
  run_scenarios({
      {.name = "token create: the secret is not written anywhere, and no note says it was shown",
       .args = {"token", "create", "ci"},
       .exchanges = {{.method = "POST", .target = "/api/v1/tokens",
                      .json_body = R"({"expires_at":null,"name":"ci","service_account_id":null})",
                      .reply = json_reply(201, R"({"token":"wkt_new","name":"ci","id":"k1"})")}},
       .err = kClosedOutput,
       .status = 1,
       .stdout_closed = true},
      {.name = "enrollment-token create shares the one-time secret's printing",
       .args = {"enrollment-token", "create", "ci", "--kind", "telegraf"},
       .exchanges = {{.method = "POST", .target = "/api/v1/enrollment-tokens",
                      .json_body = R"({"agent_kind":"telegraf","expires_at":null,"host_kind":null,"labels":{},)"
                                   R"("max_uses":null,"mode":null,"name":"ci","owner":null,"requires_approval":false})",
                      .reply = json_reply(201, R"({"token":"wke_s","name":"ci","id":"e1"})")}},
       .err = kClosedOutput,
       .status = 1,
       .stdout_closed = true},
      {.name = "an offline command",
       .args = {"commands"},
       .err = kClosedOutput,
       .status = 1,
       .stdout_closed = true},
  });
}

}  // namespace
}  // namespace wick
