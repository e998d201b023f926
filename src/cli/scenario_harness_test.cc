// The black-box scenario harness, on the commands that are built in: rows
// that hold, and rows with one fault each that the harness must catch.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// The row that reads this module expects an error about missing.txt alone, so the text has to
// parse without any message of its own.
const char* kMib =
    "TINY-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS enterprises FROM SNMPv2-SMI;\n"
    "tiny OBJECT IDENTIFIER ::= { enterprises 99999 }\n"
    "END\n";

// The one request a login makes, with its successful reply. The bearer value is the token line of
// `login_row`'s standard input without its newline, so the two must change together.
Exchange me_exchange() {
  // In a header row, `kAnyValue` asks that the header is present whatever its value, and
  // `std::nullopt` that it is absent. Authorization stays first because a fault in
  // CatchesEveryDifference edits `headers[0]` by index.
  return {.target = "/api/v1/me",
          .headers = {{"authorization", "Bearer wkt_abc"},
                      {"user-agent", "wickctl/1.0.0-rc.6"},
                      {"accept", kAnyValue},
                      {"idempotency-key", std::nullopt},
                      {"content-type", std::nullopt}},
          .reply = json_reply(200, R"({"display_name":"Ann"})")};
}

// A row that holds as it stands; CatchesEveryDifference relies on that, since any failure of its
// own would add to the one each fault must cause.
Scenario login_row() {
  // The server is given with a trailing slash, yet the expected output names it without one, so
  // the row also checks that the slash is dropped.
  return {.name = "login checks the token",
          .args = {"login", "--server", "{server}/"},
          .stdin_text = "wkt_abc\n",
          .exchanges = {me_exchange()},
          .out = "logged in to {server} as Ann; context 127.0.0.1\n"};
}

TEST(ScenarioHarness, RowsThatHold) {
  // Only the reply differs from the successful exchange: the first attempt gets 503, the second
  // 200. A Retry-After of 0 asks for no wait between them.
  Exchange unavailable = me_exchange();
  unavailable.reply = json_reply(503, "{}", {{"retry-after", "0"}});
  // Rows without exchanges also claim that no request arrives. The last row lists none although
  // its error counts three tries: each fails at the certificate, before any HTTP request is sent.
  run_scenarios({
      login_row(),
      {.name = "a retried request is listed once per attempt",
       .args = {"login", "--server", "{server}"},
       .stdin_text = "wkt_abc\n",
       .exchanges = {unavailable, me_exchange()},
       .out = "logged in to {server} as Ann; context 127.0.0.1\n"},
      {.name = "a bad flag: the parser's error, exit 2, no request",
       .args = {"mib", "--bogus", "x.txt"},
       .err = "error: unexpected argument '--bogus' found\n\nUsage: wickctl mib [OPTIONS] <FILE>...\n\n"
              "For more information, try '--help'.\n",
       .status = 2},
      {.name = "an offline command failing: exit 1, no request",
       .args = {"--output", "json", "import", "filebeat", "filebeat.yml"},
       .err = "error: not in a working copy (run `wickctl spec pull` first)\n",
       .status = 1},
      {.name = "files are written under the working directory",
       .args = {"mib", "mibs/tiny.txt", "missing.txt"},
       .files = {{"mibs/tiny.txt", kMib}},
       .err = "error: {dir}/missing.txt: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "a failed write to standard output is exit 1",
       .args = {"commands"},
       .err = "error: writing to standard output: No space left on device (os error 28)\n",
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "the environment can be changed per row: no CA, no trust, no request",
       .args = {"login", "--server", "{server}"},
       .stdin_text = "wkt_abc\n",
       .env = {{"WICKCTL_CA_CERT", std::nullopt}},
       .err = "error: cannot reach {server} over TLS: tried 3 times over {seconds} s: GET {server}/api/v1/me: SSL "
              "certificate problem: unable to get local issuer certificate\n"
              "If the server uses a private CA, pass it with --ca-cert FILE (or WICKCTL_CA_CERT).\n",
       .status = 1},
  });
}

// The failure messages that running `row` reports.
std::vector<std::string> failures_of(const Scenario& row) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // While the reporter is in scope, failures raised on this thread are collected in `results`
    // instead of failing the test that called. A failure raised on another thread is not
    // intercepted.
    run_scenario(row);
  }
  // The reporter is gone by now, so the caller's own assertions count again. The messages are
  // copied into strings because `results` dies with this function.
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

// Each fault alters what the row expects, not what the command does: with `status = 3` the login
// still exits 0, and the harness must report `result.status`.
TEST(ScenarioHarness, CatchesEveryDifference) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> fault;
    std::string reported;  // a part of the one failure expected
  };
  const std::vector<Case> cases = {
      {"a request that the row does not list", [](Scenario& r) { r.exchanges.push_back(me_exchange()); },
       "requests in order"},
      {"a listed request never sent",
       [](Scenario& r) { r.exchanges.insert(r.exchanges.begin(), {.target = "/api/v1/tenant"}); }, "requests in order"},
      {"another header value", [](Scenario& r) { r.exchanges[0].headers[0].value = "Bearer wkt_other"; },
       "header authorization of GET /api/v1/me"},
      {"a header that must be absent",
       [](Scenario& r) {
         // The name is spelled in another case than the `user-agent` entry already in the row.
         // Were names compared by case, this header would seem absent and the fault would go
         // unnoticed.
         r.exchanges[0].headers.push_back({"User-Agent", std::nullopt});
       },
       "header User-Agent of GET /api/v1/me"},
      {"a header that must be present",
       [](Scenario& r) {
         // Any value would do, but the login sends no such header, so presence alone is tested.
         r.exchanges[0].headers.push_back({"x-extra", kAnyValue});
       },
       "header x-extra of GET /api/v1/me"},
      {"a JSON body where none was sent", [](Scenario& r) { r.exchanges[0].json_body = "{}"; },
       "body of GET /api/v1/me"},
      {"raw bytes where none were sent", [](Scenario& r) { r.exchanges[0].raw_body = "x"; }, "body of GET /api/v1/me"},
      {"another standard output", [](Scenario& r) { r.out = "logged in to {server} as Bob; context 127.0.0.1\n"; },
       "standard output"},
      {"another standard error", [](Scenario& r) { r.err = "note\n"; }, "standard error"},
      {"another exit status", [](Scenario& r) { r.status = 3; }, "result.status"},
      {"the directory check", [](Scenario& r) { r.check_dir = [](auto&) { ADD_FAILURE() << "dir checked"; }; },
       "dir checked"},
  };
  for (const Case& c : cases) {
    // A fresh row for each case keeps one fault from carrying over into the next.
    Scenario row = login_row();
    c.fault(row);
    const std::vector<std::string> failures = failures_of(row);
    // Exactly one failure shows that a fault sets off no other check. The assertion is fatal
    // because the next line reads `failures[0]`.
    ASSERT_EQ(failures.size(), 1u) << c.name << ": " << ::testing::PrintToString(failures);
    EXPECT_NE(failures[0].find(c.reported), std::string::npos) << c.name << ": " << failures[0];
  }
}

TEST(ScenarioHarness, JsonBodiesCompareAsCompactValues) {
  struct Case {
    const char* want;
    const char* sent;
    bool same;
  };
  // Member order, spacing, escapes and trailing zeros do not count, but 1 and 1.0 differ, as
  // integer and floating-point number. An empty body is not an empty object, and text that is no
  // JSON still equals itself.
  const Case cases[] = {
      {R"({"b": [1, 2], "a": "x"})", R"({"a":"x","b":[1,2]})", true},
      {R"({"n": 1})", R"({"n":1.0})", false},
      {R"({"n": 1.5})", R"({"n":1.50})", true},
      {R"({"s": "\u00e9"})", R"({"s":"é"})", true},
      {R"({})", "", false},
      {"not json", "not json", true},
  };
  for (const Case& c : cases) {
    // Comparing the equality with `same` makes the false rows check that the two bodies stay
    // distinct.
    EXPECT_EQ(compact_json_body(c.want) == compact_json_body(c.sent), c.same) << c.want << " / " << c.sent;
  }
}

TEST(ScenarioHarness, ExpandsServerAndDirectory) {
  // Every occurrence of a known name is replaced, here `{server}` twice, while an unknown one such
  // as `{other}` stays as written.
  EXPECT_EQ(expand_scenario_text("{server}/x {dir} {server} {other}", "https://s", "/d"),
            "https://s/x /d https://s {other}");
}

}  // namespace
}  // namespace wick
