// `wickctl secret` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "api/testing/test_pki.h"
#include "commands/testing/parser_refusal.h"
#include "commands/testing/terminal_run.h"

namespace wick {
namespace {

// The smallest reply the text form of `secret set` needs: it reads nothing but the version.
const std::string kWritten = R"({"version": 4})";

// Covers the requests and output of the reading subcommands. The two listings differ on purpose:
// the list reply carries a next_cursor but has a single scripted exchange, while deliveries has
// two and must send the cursor p2 back.
TEST(SecretScenario, Reads) {
  // The first case gives --unset before --owner, yet the query has owner first, so the order comes
  // from the code and not from the command line. A space is + in the query but %20 in a path
  // segment, as the show case demonstrates.
  run_scenarios({
      {.name = "list: owner before unset, form-encoded, one page",
       .args = {"secret", "list", "--unset", "--owner", "a b"},
       .exchanges = {{.target = "/api/v1/secrets?owner=a+b&unset=true",
                      .reply =
                          json_reply(200, R"({"items": [{"name": "db", "current_version": 3}], "next_cursor": "x"})")}},
       .out = "NAME  OWNER  CURRENT  MIN ASSURANCE  SPEC REFS  AGENTS\n"
              "db    -      3        -              -          -\n"},
      {.name = "list alone: the bare path",
       .args = {"secret", "list"},
       .exchanges = {{.target = "/api/v1/secrets", .reply = json_reply(200, "{}")}},
       .out = "NAME  OWNER  CURRENT  MIN ASSURANCE  SPEC REFS  AGENTS\n"},
      {.name = "show: the name as one segment",
       .args = {"-o", "json", "secret", "show", "a b/c"},
       .exchanges = {{.target = "/api/v1/secrets/a%20b%2Fc", .reply = json_reply(200, R"({"name": "a b/c"})")}},
       .out = "{\n  \"name\": \"a b/c\"\n}\n"},
      {.name = "deliveries: every page",
       .args = {"secret", "deliveries", "db"},
       .exchanges = {{.target = "/api/v1/secrets/db/deliveries?limit=1000",
                      .reply = json_reply(200, R"({"items": [{"version": 1, "host": "a"}], "next_cursor": "p2"})")},
                     {.target = "/api/v1/secrets/db/deliveries?limit=1000&cursor=p2",
                      .reply = json_reply(200, R"({"items": [{"version": 2, "host": "b"}]})")}},
       .out = "TIME  VERSION  HOST  AGENT  CHANNEL  ASSURANCE\n"
              "-     1        a     -      -        -\n"
              "-     2        b     -      -        -\n"},
  });
}

TEST(SecretScenario, Disable) {
  // The first reply says version 9 although version 3 was disabled, which proves that the text
  // line comes from the arguments. The second sends -2 to show that a negative version reaches the
  // path as typed, and gets an empty body, which JSON mode prints as null.
  run_scenarios({
      {.name = "the line names the secret as typed, whatever the reply",
       .args = {"secret", "disable", "db x", "3"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db%20x/versions/3/disable",
                      .json_body = "{}",
                      .reply = json_reply(200, R"({"version": 9})")}},
       .out = "db x: version 3 disabled\n"},
      {.name = "JSON mode prints the reply as it reads: null for a reply without a body",
       .args = {"-o", "json", "secret", "disable", "db", "-2"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions/-2/disable",
                      .json_body = "{}",
                      .reply = json_reply(200, "")}},
       .out = "null\n"},
  });
  // These are refused while the arguments are parsed.
  expect_parser_refusals({
      parser_refusal("a version that is no integer", {"secret", "disable", "db", "x"},
                     "error: invalid value 'x' for '<VERSION>': invalid digit found in string\n"),
      parser_refusal("set takes no value on the command line", {"secret", "set", "db", "v"},
                     "error: unexpected argument 'v' found\n"),
  });
}

// Checks which bytes become the value for each input source, and which inputs are refused. The
// refused cases list no exchanges, as they must fail before a request goes out.
TEST(SecretScenario, SetValues) {
  // A lone line feed is accepted from a file but refused when piped, since only piped text loses
  // its line end. An empty value is a usage error with status 2; a failed read or bad encoding
  // gives status 1. The byte \xC3 starts a two-byte UTF-8 sequence that never ends, and the last
  // input is 67108865 bytes, one more than 64 MiB.
  run_scenarios({
      {.name = "piped: one line feed removed, no prompt, comment null",
       .args = {"secret", "set", "db"},
       .stdin_text = "abc\n\n",
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions",
                      .json_body = R"({"comment": null, "value": "abc\n"})",
                      .reply = json_reply(200, kWritten)}},
       .out = "db: version 4 written\n"},
      {.name = "piped: one CR LF removed; an empty -m is an empty comment",
       .args = {"secret", "set", "db", "-m", ""},
       .stdin_text = "abc\r\n",
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions",
                      .json_body = R"({"comment": "", "value": "abc"})",
                      .reply = json_reply(200, kWritten)}},
       .out = "db: version 4 written\n"},
      {.name = "from a file: byte for byte, the final line feed kept",
       .args = {"secret", "set", "db", "--from-file", "v.txt", "--message", "rotate"},
       .files = {{"v.txt", "\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions",
                      .json_body = R"({"comment": "rotate", "value": "\n"})",
                      .reply = json_reply(200, kWritten)}},
       .out = "db: version 4 written\n"},
      {.name = "JSON mode prints the reply",
       .args = {"-o", "json", "secret", "set", "db"},
       .stdin_text = "x",
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions",
                      .json_body = R"({"comment": null, "value": "x"})",
                      .reply = json_reply(200, kWritten)}},
       .out = "{\n  \"version\": 4\n}\n"},
      {.name = "piped: a lone line feed is empty, nothing sent",
       .args = {"secret", "set", "db"},
       .stdin_text = "\n",
       .err = "error: empty secret value\n",
       .status = 2},
      {.name = "an empty file, nothing sent",
       .args = {"secret", "set", "db", "--from-file", "e"},
       .files = {{"e", ""}},
       .err = "error: empty secret value\n",
       .status = 2},
      {.name = "an unreadable file: the joined path",
       .args = {"secret", "set", "db", "--from-file", "none"},
       .err = "error: {dir}/none: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "piped text that is not UTF-8",
       .args = {"secret", "set", "db"},
       .stdin_text = "\xC3",
       .err = "error: stream did not contain valid UTF-8\n",
       .status = 1},
      {.name = "piped past the bound of a command's input file: refused as one, nothing sent",
       .args = {"secret", "set", "db"},
       .stdin_text = std::string((std::size_t{64} << 20) + 1, 'x'),
       .err = "error: standard input: file is larger than 64 MiB\n",
       .status = 1},
  });
}

// Runs the command on a terminal, since the prompt and the echo handling are skipped for piped
// input. It checks what the terminal showed as well as what the server received.
TEST(SecretScenario, TypedAtATerminalWithoutEcho) {
  TestServer server;
  server.on("POST", "/api/v1/secrets/db/versions", json_reply(200, kWritten));
  WickctlRunner wickctl;  // for its clean directory
  // Must match the prompt in read_secret_value exactly for the name db.
  const std::string prompt = "value of db (end with Ctrl-D):";
  // The line feed before \x04 matters: Ctrl-D ends the input only at the start of a line, and
  // after other text it would merely hand over the pending bytes. That line feed is then stripped,
  // leaving s3cr3t-typed as the value.
  const TerminalRun run = run_on_terminal(
      {"secret", "set", "db"},
      {"PATH=/usr/bin:/bin", "HOME=" + wickctl.dir().string(), "WICKCTL_CONFIG=" + wickctl.config_path().string(),
       "WICKCTL_SERVER=" + server.url(), "WICKCTL_TOKEN=wkt_t", "WICKCTL_CA_CERT=" + test_pki().ca.cert().string()},
      prompt, "s3cr3t-typed\n\x04");
  EXPECT_EQ(run.status, 0) << run.shown;
  // Searching backwards from position 0 can match only at the start, so nothing may appear before
  // the prompt.
  EXPECT_EQ(run.shown.rfind(prompt, 0), 0u) << run.shown;
  EXPECT_EQ(run.shown.find("s3cr3t-typed"), std::string::npos) << run.shown;
  EXPECT_NE(run.shown.find("db: version 4 written"), std::string::npos) << run.shown;
  // Echo must be back on once the command ends, or the user's shell would stay silent.
  EXPECT_TRUE(run.echo_after);
  // An ASSERT, so that the test stops here when no request came instead of indexing an empty list
  // below.
  ASSERT_EQ(server.requests().size(), 1u);
  // Compared as raw text, so this also fixes the compact form and the key order, comment before
  // value.
  EXPECT_EQ(server.requests()[0].body, R"({"comment":null,"value":"s3cr3t-typed"})");
}

}  // namespace
}  // namespace wick
