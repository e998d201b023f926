// `render` inside a working copy: the real binary and the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/preview_fixtures.h"

namespace wick {
namespace {

TEST(RenderScenarios, InsideAWorkingCopy) {
  run_scenarios({
      {.name = "render sends the overlay, a deletion with null content",
       .args = {"render", "web"},
       .files = preview_working_copy(),
       .exchanges = {host_with_vector(),
                     preview_post("/api/v1/preview/render", std::string("{") + kOverlay + R"(,"target":{"agent_id":"v1"}})",
                          R"({"content":"out\n"})")},
       .out = "out\n"},
      {.name = "render without a host is refused",
       .args = {"render"},
       .err = "error: the following required arguments were not provided:\n  <HOST>\n\n"
              "Usage: wickctl render [OPTIONS] <HOST>\n\nFor more information, try '--help'.\n",
       .status = 2},
      {.name = "a capitalised kind is refused",
       .args = {"render", "web", "--kind", "Vector"},
       .err = "error: invalid value 'Vector' for '--kind <KIND>'\n"
              "  [possible values: telegraf, elastic-agent, glimmerwick-agent, vector, logstash]\n\n"
              "  tip: a similar value exists: 'vector'\n\n"
              "Usage: wickctl render [OPTIONS] <HOST>\n\nFor more information, try '--help'.\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
