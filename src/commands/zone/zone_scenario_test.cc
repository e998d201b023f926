// `zone` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

TEST(ZoneScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "zone create with a bad label sends nothing",
       .args = {"zone", "create", "10.0.0.0/8", "site"},
       .err = "error: expected KEY=VALUE, got \"site\"\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
