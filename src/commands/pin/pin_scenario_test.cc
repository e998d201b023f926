// `pin` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

TEST(PinScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "pin create with both selector and agent is a usage error",
       .args = {"pin", "create", "--revision", "1", "--selector", "a=b", "--agent", "h", "--reason", "r"},
       .err = "error: the argument '--selector <SELECTOR>' cannot be used with '--agent <AGENT>'\n\n"
              "Usage: wickctl pin create [OPTIONS] --reason <REASON>\n\nFor more information, try '--help'.\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
