// `rollout` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// Runs whole command lines, family name included. `pause` posts to the reference as typed, RO-12,
// while the printed number is taken from the reply. The two refused lines list no exchanges:
// argument errors must end the program with status 2 and a usage text before any request. They
// also fix that the kind of `start` is positional, not an option, and must match its lower-case
// spelling exactly.
TEST(RolloutScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "pause posts a null reason",
       .args = {"rollout", "pause", "RO-12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/RO-12/pause",
                      .json_body = R"({"reason":null})",
                      .reply = json_reply(200, R"({"number":12,"state":"paused"})")}},
       .out = "RO-12: paused\n"},
      {.name = "rollout start refuses --kind",
       .args = {"rollout", "start", "--kind", "vector"},
       .err = "error: unexpected argument '--kind' found\n\nUsage: wickctl rollout start [OPTIONS] <KIND>\n\n"
              "For more information, try '--help'.\n",
       .status = 2},
      {.name = "a capitalised kind is refused",
       .args = {"rollout", "start", "Telegraf"},
       .err = "error: invalid value 'Telegraf' for '<KIND>'\n"
              "  [possible values: telegraf, elastic-agent, glimmerwick-agent, vector, logstash]\n\n"
              "  tip: a similar value exists: 'telegraf'\n\n"
              "Usage: wickctl rollout start [OPTIONS] <KIND>\n\nFor more information, try '--help'.\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
