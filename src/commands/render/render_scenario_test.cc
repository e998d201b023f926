// `render` inside a working copy: the real binary and the scripted server.
#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "commands/testing/preview_fixtures.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// The request joins two parts: kOverlay, a run of JSON members without braces, which is why the
// brace is put before it and the target after it, and the agent found by the host lookup, the
// first exchange. The refused rows script no exchange and end 2. Kinds are matched by case, so
// 'Vector' only earns the tip.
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
    // The carriage return tells the two outputs apart: a file gets it as it is, while a terminal
    // shows it as a backslash and an r. The line feed after it stays a line feed in both.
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
                      // The content is captured by value: the check runs from run_scenarios, after
                      // the loop has ended and its local variables are gone.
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
// readable ones, with what of it does read (escaped, as the server's text
// always is), and counts as an error for the status, so that a render
// without an artifact never ends 0 on it.
TEST(RenderScenarios, UnreadableDiagnosticsAreReportedAndCountAsErrors) {
  // These rows have no files, so the expected body holds the target alone and no overlay.
  const auto render = [](std::string reply) {
    return Exchange{.method = "POST",
                    .target = "/api/v1/preview/render",
                    .json_body = R"({"target":{"agent_id":"v1"}})",
                    .reply = json_reply(200, std::move(reply))};
  };
  // The member is spliced in with its own trailing comma, so that an empty string leaves the
  // severity out and the object is still valid JSON. The other three members give the '[schema]
  // bad (a.b)' of the expected texts.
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
  // In the last case the raw string holds a JSON escape, which decodes to a real line feed; the
  // report must spell it out, or it would be broken over two lines.
  const Case cases[] = {
      {"a capitalised severity", R"("severity":"Error",)", "unknown variant `Error`" + variants},
      {"an unknown severity", R"("severity":"fatal",)", "unknown variant `fatal`" + variants},
      {"no severity", "", "missing field `severity`"},
      {"a severity with a line feed", R"("severity":"error\n",)", "unknown variant `error\\n`" + variants},
  };
  // None of these replies has an artifact_hash, so the one unreadable diagnostic is enough for
  // status 3. The content is still printed: 'x' reaches standard output whatever the status.
  for (const Case& c : cases) {
    rows.push_back({.name = std::string("without an artifact: ") + c.what,
                    .args = {"render", "web"},
                    .exchanges = {host_with_vector(),
                                  render(R"({"content":"x","diagnostics":[)" + diagnostic(c.severity_member) + "]}")},
                    .out = "x",
                    .err = "unreadable diagnostic 1: " + c.reason + "; it reads: [schema] bad (a.b)\n",
                    .status = 3});
  }
  // The number is the place in the whole list, counted from 1: the warning before it reads, and
  // the bad one is still number 2. In JSON mode the readable warning is not repeated on standard
  // error.
  rows.push_back(
      {.name = "named by its place, JSON mode too",
       .args = {"-o", "json", "render", "web"},
       .exchanges = {host_with_vector(), render(R"({"diagnostics":[)" + diagnostic(R"("severity":"warning",)") + "," +
                                                diagnostic(R"("severity":"Error",)") + "]}")},
       .out =
           "{\n  \"diagnostics\": [\n    {\n      \"code\": \"a.b\",\n      \"level\": \"schema\",\n      "
           "\"message\": \"bad\",\n      \"severity\": \"warning\"\n    },\n    {\n      \"code\": \"a.b\",\n"
           "      \"level\": \"schema\",\n      \"message\": \"bad\",\n      \"severity\": \"Error\"\n    }\n  ]\n}\n",
       .err = "unreadable diagnostic 2: unknown variant `Error`" + variants + "; it reads: [schema] bad (a.b)\n",
       .status = 3});
  // An element that is no object, here 7, has no members to show, so its report ends after the
  // reason, without the '; it reads:' part.
  rows.push_back(
      {.name = "text mode: the readable one printed, then the unreadable one",
       .args = {"render", "web"},
       .exchanges = {host_with_vector(),
                     render(R"({"content":"x","diagnostics":[)" + diagnostic(R"("severity":"warning",)") + ",7]}")},
       .out = "x",
       .err = "warning [schema] bad (a.b)\nunreadable diagnostic 2: invalid type: integer `7`, expected struct "
              "Diagnostic\n",
       .status = 3});
  // An object in place of the list is reported once and without a number. Its severity does read,
  // hence 'it reads: error'.
  rows.push_back({.name = "diagnostics that are no list",
                  .args = {"render", "web"},
                  .exchanges = {host_with_vector(), render(R"({"content":"x","diagnostics":{"severity":"error"}})")},
                  .out = "x",
                  .err = "unreadable diagnostics: invalid type: map, expected a sequence; it reads: error\n",
                  .status = 3});
  // An artifact_hash that is not null makes the status 0 whatever the diagnostics say; the report
  // on standard error stays.
  rows.push_back(
      {.name = "with an artifact, reported but 0, as a readable error would be",
       .args = {"render", "web"},
       .exchanges = {host_with_vector(), render(R"({"content":"x","artifact_hash":"h","diagnostics":[)" +
                                                diagnostic(R"("severity":"fatal",)") + "]}")},
       .out = "x",
       .err = "unreadable diagnostic 1: unknown variant `fatal`" + variants + "; it reads: [schema] bad (a.b)\n"});
  // A line feed in the message stays a line break, with four spaces put before the next line,
  // while the escape character there and the carriage return in the host are spelled out.
  rows.push_back({.name = "the message, code and host of a crash, escaped",
                  .args = {"render", "web"},
                  .exchanges = {host_with_vector(),
                                render(R"({"content":"","diagnostics":[{"level":"sandbox","severity":"fatal",)"
                                       R"("code":"plugin.crash","message":"plugin crashed\nat line 3\u001b[2J",)"
                                       R"("host":"web-1\r","file":"layers/a.toml","line":4,"path":"a.b",)"
                                       R"("agent_kind":"vector","agent_version":"0.40"}]})")},
                  .err = "unreadable diagnostic 1: unknown variant `fatal`" + variants +
                         "; it reads: [sandbox] layers/a.toml:4 a.b [web-1\\r] [vector 0.40]: plugin crashed\n"
                         "    at line 3\\x1b[2J (plugin.crash)\n",
                  .status = 3});
  // Here it is the level that fails, so the text after 'it reads:' starts with the severity. The
  // line is the string "4", not a number, and drops out, as do the missing code and its
  // parentheses.
  rows.push_back(
      {.name = "members that do not read are left out: no code, a line that is no number",
       .args = {"render", "web"},
       .exchanges = {host_with_vector(), render(R"({"content":"","diagnostics":[{"level":"Sandbox","severity":"error",)"
                                                R"("message":"plugin crashed","host":"web-1","line":"4"}]})")},
       .err = "unreadable diagnostic 1: unknown variant `Sandbox`, expected one of `syntax`, `spec`, `schema`, "
              "`sandbox`; it reads: error [web-1]: plugin crashed\n",
       .status = 3});
  // An array is read by position: level, severity, code, message and file come first, and the
  // seventh element is the line, hence f.toml:7. The unknown severity and the null leave no trace
  // after 'it reads:'.
  rows.push_back(
      {.name = "the positional form: the elements that read",
       .args = {"render", "web"},
       .exchanges = {host_with_vector(),
                     render(R"({"content":"","diagnostics":[["spec","fatal","a.b","bad","f.toml",null,7]]})")},
       .err =
           "unreadable diagnostic 1: unknown variant `fatal`" + variants + "; it reads: [spec] f.toml:7: bad (a.b)\n",
       .status = 3});
  // Unlike an object, null is no error: nothing goes to standard error and the status is 0.
  rows.push_back({.name = "null diagnostics are none",
                  .args = {"render", "web"},
                  .exchanges = {host_with_vector(), render(R"({"content":"x","diagnostics":null})")},
                  .out = "x"});
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
