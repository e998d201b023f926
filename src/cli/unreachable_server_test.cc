// A server that cannot be reached: the error says how many attempts the
// client made and over how long, not the time of the last attempt alone.
#include <regex>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"

namespace wick {
namespace {

TEST(UnreachableServer, SaysHowManyAttemptsOverHowLong) {
  WickctlRunner wickctl;
  // Nothing listens on port 1 of the loopback: every connection is refused.
  wickctl.set_env("WICKCTL_SERVER", "https://127.0.0.1:1");
  wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
  const RunResult result = wickctl.run({"rollout", "list"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // Waits of 0.5 s and 1 s between the three attempts.
  const std::regex expected(
      "error: tried 3 times over (1\\.[5-9]|[2-9]\\.[0-9]) s: GET https://127\\.0\\.0\\.1:1/api/v1/rollouts[^:]*: "
      "Failed to connect to 127\\.0\\.0\\.1 port 1: Couldn't connect to server\n");
  EXPECT_TRUE(std::regex_match(result.err, expected)) << result.err;
}

}  // namespace
}  // namespace wick
