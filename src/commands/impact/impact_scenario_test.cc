// `impact` inside a working copy: the real binary and the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/preview_fixtures.h"

namespace wick {
namespace {

TEST(ImpactScenarios, InsideAWorkingCopy) {
  run_scenarios({
      {.name = "impact sends the overlay and group_by",
       .args = {"impact", "--by", "owner"},
       .files = preview_working_copy(),
       .exchanges = {preview_post("/api/v1/preview/impact", std::string("{") + kOverlay + R"(,"group_by":"owner"})",
                                  "{}")}},
  });
}

}  // namespace
}  // namespace wick
