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

// A diagnostic the program cannot read may be an error: it is reported as
// unreadable on standard error, named by its place in the reply, after the
// readable ones, and counts as an error for the status, so that a render
// without an artifact never ends 0 on it.
TEST(RenderScenarios, UnreadableDiagnosticsAreReportedAndCountAsErrors) {
  const auto render = [](std::string reply) {
    return Exchange{.method = "POST",
                    .target = "/api/v1/preview/render",
                    .json_body = R"({"target":{"agent_id":"v1"}})",
                    .reply = json_reply(200, std::move(reply))};
  };
  const auto diagnostic = [](const std::string& severity_member) {
    return R"({"level":"schema",)" + severity_member + R"("code":"a.b","message":"bad"})";
  };
  const std::string variants = ", expected one of `error`, `warning`, `info`";
  std::vector<Scenario> rows;
  struct Case {
    const char* what;
    std::string severity_member;
    std::string reason;
  };
  const Case cases[] = {
      {"a capitalised severity", R"("severity":"Error",)", "unknown variant `Error`" + variants},
      {"an unknown severity", R"("severity":"fatal",)", "unknown variant `fatal`" + variants},
      {"no severity", "", "missing field `severity`"},
      {"a severity with a line feed", R"("severity":"error\n",)", "unknown variant `error\\n`" + variants},
  };
  for (const Case& c : cases) {
    rows.push_back({.name = std::string("without an artifact: ") + c.what,
                    .args = {"render", "web"},
                    .exchanges = {host_with_vector(),
                                  render(R"({"content":"x","diagnostics":[)" + diagnostic(c.severity_member) + "]}")},
                    .out = "x",
                    .err = "unreadable diagnostic 1: " + c.reason + "\n",
                    .status = 3});
  }
  rows.push_back(
      {.name = "named by its place, JSON mode too",
       .args = {"-o", "json", "render", "web"},
       .exchanges = {host_with_vector(), render(R"({"diagnostics":[)" + diagnostic(R"("severity":"warning",)") + "," +
                                                diagnostic(R"("severity":"Error",)") + "]}")},
       .out =
           "{\n  \"diagnostics\": [\n    {\n      \"code\": \"a.b\",\n      \"level\": \"schema\",\n      "
           "\"message\": \"bad\",\n      \"severity\": \"warning\"\n    },\n    {\n      \"code\": \"a.b\",\n"
           "      \"level\": \"schema\",\n      \"message\": \"bad\",\n      \"severity\": \"Error\"\n    }\n  ]\n}\n",
       .err = "unreadable diagnostic 2: unknown variant `Error`" + variants + "\n",
       .status = 3});
  rows.push_back(
      {.name = "text mode: the readable one printed, then the unreadable one",
       .args = {"render", "web"},
       .exchanges = {host_with_vector(),
                     render(R"({"content":"x","diagnostics":[)" + diagnostic(R"("severity":"warning",)") + ",7]}")},
       .out = "x",
       .err = "warning [schema] bad (a.b)\nunreadable diagnostic 2: invalid type: integer `7`, expected struct "
              "Diagnostic\n",
       .status = 3});
  rows.push_back({.name = "diagnostics that are no list",
                  .args = {"render", "web"},
                  .exchanges = {host_with_vector(), render(R"({"content":"x","diagnostics":{"severity":"error"}})")},
                  .out = "x",
                  .err = "unreadable diagnostics: invalid type: map, expected a sequence\n",
                  .status = 3});
  rows.push_back({.name = "with an artifact, reported but 0, as a readable error would be",
                  .args = {"render", "web"},
                  .exchanges = {host_with_vector(), render(R"({"content":"x","artifact_hash":"h","diagnostics":[)" +
                                                           diagnostic(R"("severity":"fatal",)") + "]}")},
                  .out = "x",
                  .err = "unreadable diagnostic 1: unknown variant `fatal`" + variants + "\n"});
  rows.push_back({.name = "null diagnostics are none",
                  .args = {"render", "web"},
                  .exchanges = {host_with_vector(), render(R"({"content":"x","diagnostics":null})")},
                  .out = "x"});
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
