// `render` inside a working copy: the real binary and the scripted server.
#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "commands/testing/preview_fixtures.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

TEST(RenderScenarios, InsideAWorkingCopy) {
  run_scenarios({
      {.name = "render sends the overlay, a deletion with null content",
       .args = {"render", "web"},
       .files = preview_working_copy(),
       .exchanges = {host_with_vector(), preview_post("/api/v1/preview/render",
                                                      std::string("{") + kOverlay + R"(,"target":{"agent_id":"v1"}})",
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

// The rendered file is meant to be saved (`> vector.toml`): exact in a file,
// escaped on a terminal with its lines kept. The file is outside the
// working copy, whose changes the render request carries.
TEST(RenderScenarios, ContentIsExactInAFileAndEscapedOnATerminal) {
  std::vector<Scenario> rows;
  for (const HostileValue& v : hostile_values()) {
    const std::string content = "[sources]\r\nname = " + v.raw + "\n";
    const Exchange render =
        preview_post("/api/v1/preview/render", std::string("{") + kOverlay + R"(,"target":{"agent_id":"v1"}})",
                     R"({"content": )" + json_string_literal(content) + "}");
    rows.push_back({.name = "a file: " + v.name,
                    .args = {"render", "web"},
                    .files = preview_working_copy(),
                    .exchanges = {host_with_vector(), render},
                    .stdout_path = "{dir}/../saved.toml",
                    .check_dir = [content](const std::filesystem::path& dir) {
                      EXPECT_EQ(read_test_file(dir / ".." / "saved.toml"), content);
                    }});
    rows.push_back({.name = "a terminal: " + v.name,
                    .args = {"render", "web"},
                    .files = preview_working_copy(),
                    .exchanges = {host_with_vector(), render},
                    .out = "[sources]\\r\nname = " + v.lines + "\n",
                    .stdout_terminal = true});
  }
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
