// `wickctl secret` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "commands/testing/server_scenario.h"
#include "commands/testing/terminal_run.h"

namespace wick {
namespace {

const std::string kWritten = R"({"version": 4})";

TEST(SecretScenario, Reads) {
  expect_scenarios({
      {"list: owner before unset, form-encoded, one page",
       {"secret", "list", "--unset", "--owner", "a b"},
       {{"GET", "/api/v1/secrets?owner=a+b&unset=true",
         {json_reply(200, R"({"items": [{"name": "db", "current_version": 3}], "next_cursor": "x"})")}}},
       {{"GET /api/v1/secrets?owner=a+b&unset=true"}},
       "NAME  OWNER  CURRENT  MIN ASSURANCE  SPEC REFS  AGENTS\n"
       "db    -      3        -              -          -\n"},
      {"list alone: the bare path",
       {"secret", "list"},
       {{"GET", "/api/v1/secrets", {json_reply(200, R"("odd")")}}},
       {{"GET /api/v1/secrets"}},
       "NAME  OWNER  CURRENT  MIN ASSURANCE  SPEC REFS  AGENTS\n"},
      {"show: the name as one segment",
       {"-o", "json", "secret", "show", "a b/c"},
       {{"GET", "/api/v1/secrets/a%20b%2Fc", {json_reply(200, R"({"name": "a b/c"})")}}},
       {{"GET /api/v1/secrets/a%20b%2Fc"}},
       "{\n  \"name\": \"a b/c\"\n}\n"},
      {"deliveries: every page",
       {"secret", "deliveries", "db"},
       {{"GET", "/api/v1/secrets/db/deliveries?limit=1000",
         {json_reply(200, R"({"items": [{"version": 1, "host": "a"}], "next_cursor": "p2"})")}},
        {"GET", "/api/v1/secrets/db/deliveries?limit=1000&cursor=p2",
         {json_reply(200, R"({"items": [{"version": 2, "host": "b"}]})")}}},
       {{"GET /api/v1/secrets/db/deliveries?limit=1000"}, {"GET /api/v1/secrets/db/deliveries?limit=1000&cursor=p2"}},
       "TIME  VERSION  HOST  AGENT  CHANNEL  ASSURANCE\n"
       "-     1        a     -      -        -\n"
       "-     2        b     -      -        -\n"},
  });
}

TEST(SecretScenario, Disable) {
  expect_scenarios({
      {"the line names the secret as typed, whatever the reply",
       {"secret", "disable", "db x", "3"},
       {{"POST", "/api/v1/secrets/db%20x/versions/3/disable", {json_reply(200, R"({"version": 9})")}}},
       {{"POST /api/v1/secrets/db%20x/versions/3/disable", "{}"}},
       "db x: version 3 disabled\n"},
      {"JSON mode prints the reply, even an empty one",
       {"-o", "json", "secret", "disable", "db", "-2"},
       {{"POST", "/api/v1/secrets/db/versions/-2/disable", {json_reply(200, "")}}},
       {{"POST /api/v1/secrets/db/versions/-2/disable", "{}"}},
       "null\n"},
      parser_refusal("a version that is no integer", {"secret", "disable", "db", "x"},
                     "error: invalid value 'x' for '<VERSION>': invalid digit found in string\n"),
      parser_refusal("set takes no value on the command line", {"secret", "set", "db", "v"},
                     "error: unexpected argument 'v' found\n"),
  });
}

ExpectedRequest written(std::string body) { return {"POST /api/v1/secrets/db/versions", std::move(body)}; }

TEST(SecretScenario, SetValues) {
  const ScriptedRoute reply{"POST", "/api/v1/secrets/db/versions", {json_reply(200, kWritten)}};
  expect_scenarios({
      {.name = "piped: one line feed removed, no prompt, comment null",
       .args = {"secret", "set", "db"},
       .replies = {reply},
       .requests = {written(R"({"comment": null, "value": "abc\n"})")},
       .out = "db: version 4 written\n",
       .stdin = "abc\n\n"},
      {.name = "piped: one CR LF removed; an empty -m is an empty comment",
       .args = {"secret", "set", "db", "-m", ""},
       .replies = {reply},
       .requests = {written(R"({"comment": "", "value": "abc"})")},
       .out = "db: version 4 written\n",
       .stdin = "abc\r\n"},
      {.name = "from a file: byte for byte, the final line feed kept",
       .args = {"secret", "set", "db", "--from-file", "v.txt", "--message", "rotate"},
       .replies = {reply},
       .requests = {written(R"({"comment": "rotate", "value": "\n"})")},
       .out = "db: version 4 written\n",
       .files = {{"v.txt", "\n"}}},
      {.name = "JSON mode prints the reply",
       .args = {"-o", "json", "secret", "set", "db"},
       .replies = {reply},
       .requests = {written(R"({"comment": null, "value": "x"})")},
       .out = "{\n  \"version\": 4\n}\n",
       .stdin = "x"},
      {.name = "piped: a lone line feed is empty, nothing sent",
       .args = {"secret", "set", "db"},
       .err = "error: empty secret value\n",
       .status = 2,
       .stdin = "\n"},
      {.name = "an empty file, nothing sent",
       .args = {"secret", "set", "db", "--from-file", "e"},
       .err = "error: empty secret value\n",
       .status = 2,
       .files = {{"e", ""}}},
      {.name = "an unreadable file: the joined path",
       .args = {"secret", "set", "db", "--from-file", "none"},
       .err = "error: {dir}/none: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "piped text that is not UTF-8",
       .args = {"secret", "set", "db"},
       .err = "error: stream did not contain valid UTF-8\n",
       .status = 1,
       .stdin = "\xC3"},
  });
}

TEST(SecretScenario, TypedAtATerminalWithoutEcho) {
  TestServer server;
  server.on("POST", "/api/v1/secrets/db/versions", json_reply(200, kWritten));
  WickctlRunner wickctl;  // for its clean directory
  const std::string prompt = "value of db (end with Ctrl-D):";
  const TerminalRun run = run_on_terminal(
      {"secret", "set", "db"},
      {"PATH=/usr/bin:/bin", "HOME=" + wickctl.dir().string(), "WICKCTL_CONFIG=" + wickctl.config_path().string(),
       "WICKCTL_SERVER=" + server.url(), "WICKCTL_TOKEN=wkt_t", "WICKCTL_CA_CERT=" + test_pki().ca.cert().string()},
      prompt, "s3cr3t-typed\n\x04");
  EXPECT_EQ(run.status, 0) << run.shown;
  EXPECT_EQ(run.shown.rfind(prompt, 0), 0u) << run.shown;
  EXPECT_EQ(run.shown.find("s3cr3t-typed"), std::string::npos) << run.shown;
  EXPECT_NE(run.shown.find("db: version 4 written"), std::string::npos) << run.shown;
  EXPECT_TRUE(run.echo_after);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, R"({"comment":null,"value":"s3cr3t-typed"})");
}

}  // namespace
}  // namespace wick
