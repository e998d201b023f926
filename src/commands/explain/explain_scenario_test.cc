// `explain` inside a working copy: the real binary and the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/preview_fixtures.h"

namespace wick {
namespace {

TEST(ExplainScenarios, InsideAWorkingCopy) {
  run_scenarios({
      {.name = "explain --base sends the base revision and no changes",
       .args = {"explain", "web", "inputs.cpu", "--base"},
       .files = preview_working_copy(),
       .exchanges = {host_with_vector(),
                     preview_post("/api/v1/preview/explain",
                                  R"({"base_revision":4,"changes":[],"path":"inputs.cpu","target":{"agent_id":"v1"}})",
                                  "{}")}},
  });
}

}  // namespace
}  // namespace wick
