// The program's body run inside the test program, as the sanitizer build
// runs it for most black-box runs, against the program started for the
// same run: the same status, output and error from the same command line,
// streams, environment and working directory. The test program's own
// environment and working directory differ from the run's on purpose, so
// that a path of the program that read the process's instead of the run's
// would answer differently; they are left as they were.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "core/testing/scoped_env.h"

extern char** environ;

namespace wick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTinyMib =
    "TINY-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS enterprises FROM SNMPv2-SMI;\n"
    "tiny OBJECT IDENTIFIER ::= { enterprises 99999 }\n"
    "END\n";

constexpr const char* kTwoContexts =
    "current = \"b\"\n"
    "[contexts.a]\nserver = \"https://a.example\"\ntoken = \"wkt_a\"\n"
    "[contexts.b]\nserver = \"https://b.example\"\ntoken = \"wkt_b\"\n";

TEST(InProcessProgram, GivesWhatTheStartedProgramGives) {
  ASSERT_NE(wick_run_program_in_process, nullptr) << "this test program links the program's body";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdin_text = "";
    // Set for the run; "{dir}" stands for its working directory.
    std::vector<std::pair<std::string, std::string>> env = {};
    // Written in the working directory.
    std::vector<std::pair<std::string, std::string>> files = {};
    std::optional<std::string> stdout_path = std::nullopt;
  };
  const Case cases[] = {
      {.name = "output", .args = {"--version"}},
      {.name = "a usage error", .args = {"no-such-command"}},
      {.name = "the configuration the environment names",
       .args = {"context", "list"},
       .env = {{"WICKCTL_CONFIG", "{dir}/other.toml"}},
       .files = {{"other.toml", kTwoContexts}}},
      {.name = "a relative configuration path, from the working directory",
       .args = {"context", "list"},
       .env = {{"WICKCTL_CONFIG", "other.toml"}},
       .files = {{"other.toml", kTwoContexts}}},
      {.name = "a variable an option defaults to", .args = {"status"}, .env = {{"WICKCTL_CONTEXT", "nowhere"}}},
      {.name = "a variable's value in the help", .args = {"--help"}, .env = {{"WICKCTL_CONTEXT", "nowhere"}}},
      {.name = "a required option and another one from variables",
       .args = {"agent", "enroll", "glimmerwick-agent", "--hostname", "web"},
       .env = {{"GLIMMERWICK_ENROLLMENT_TOKEN", "wke_fromenv"}, {"WICKCTL_AGENT_URL", "https://from env"}}},
      {.name = "a file named from the working directory",
       .args = {"mib", "TINY-MIB.txt"},
       .files = {{"TINY-MIB.txt", kTinyMib}}},
      {.name = "a relative CA file, from the working directory",
       .args = {"commands"},
       .env = {{"WICKCTL_CA_CERT", "ca.pem"}},
       .files = {{"ca.pem", "not a certificate\n"}}},
      {.name = "standard input", .args = {"login", "--server", "https://example.invalid"}, .stdin_text = "wkx_1\n"},
      {.name = "a failed write", .args = {"commands"}, .stdout_path = "/dev/full"},
  };
  // The test program's own values of the variables the rows set, while the
  // runs go: another value, or none where any value would do as well as the
  // run's (the enrollment token is only ever there or not).
  const ScopedEnv test_variables{
      {"WICKCTL_CONTEXT", "decoy"},
      {"WICKCTL_CONFIG", "/nonexistent/decoy.toml"},
      {"WICKCTL_AGENT_URL", "https://decoy.invalid"},
      {"GLIMMERWICK_ENROLLMENT_TOKEN", std::nullopt},
  };
  char** const test_environ = environ;
  const fs::path test_cwd = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WickctlRunner runner;
    const fs::path work = runner.dir() / "work";
    fs::create_directories(work);
    ASSERT_NE(fs::canonical(work), test_cwd);
    for (const auto& [name, content] : c.files) WickctlRunner::write_file(work / name, content);
    runner.set_working_directory(work);
    for (const auto& [name, value] : c.env) runner.set_env(name, expand_scenario_text(value, "", work.string()));
    runner.set_stdin(c.stdin_text);
    runner.set_stdout_path(c.stdout_path);

    runner.set_in_process(false);
    const RunResult started = runner.run(c.args);
    runner.set_in_process(true);
    const RunResult in_process = runner.run(c.args);

    EXPECT_EQ(in_process.status, started.status);
    EXPECT_EQ(in_process.out, started.out);
    EXPECT_EQ(in_process.err, started.err);
    EXPECT_EQ(environ, test_environ);
    EXPECT_EQ(fs::current_path(), test_cwd);
  }
}

}  // namespace
}  // namespace wick
