/*
 * Checks how a command's outcome becomes an exit status and a report. exit_code_of is called on
 * bare errors, and finish_command on a TestContext whose out and err keep the text written to
 * them. API errors are made from a whole response through api_error, so the reading of title,
 * detail and diagnostics from the body is tested along with the printing.
 */
#include "cli/main_body.h"

#include <gtest/gtest.h>

#include "api/api_error.h"
#include "commands/testing/test_context.h"
#include "grammar/usage_error.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

Error api_error(std::uint16_t status, std::string body = "") {
  ApiResponse response;
  response.status = status;
  response.body = std::move(body);
  return Error(api_error_from_response(response));
}

TEST(ExitCodeOf, UsageFirstThenConflictStatuses) {
  struct Case {
    const char* name;
    Error error;
    int want;
  };
  // 410 sits next to the statuses that give 3 and still gives 1, as the test is for exact values
  // and not a range. Context added on top must not hide the cause beneath it.
  const Case cases[] = {
      {"plain error", Error("boom"), 1},
      {"usage error", usage_error("bad use"), 2},
      {"usage error under context", usage_error("bad use").context("reading x"), 2},
      {"409", api_error(409), 3},
      {"412", api_error(412), 3},
      {"422 under context", api_error(422).context("submitting"), 3},
      {"404", api_error(404), 1},
      {"410", api_error(410), 1},
      {"500", api_error(500), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(exit_code_of(c.error), c.want) << c.name;
}

TEST(FinishCommand, StatusOfASuccessIsPassedThrough) {
  TestContext t;
  EXPECT_EQ(finish_command(t.ctx, 3), 3);
  EXPECT_EQ(t.err.text(), "");
}

TEST(FinishCommand, PlainAndUsageErrorsPrintTheirChain) {
  TestContext t;
  EXPECT_EQ(finish_command(t.ctx, Error("disk full").context("writing a.toml")), 1);
  EXPECT_EQ(t.err.text(), "error: writing a.toml: disk full\n");

  TestContext u;
  // JSON mode changes only the report of an API error. This one has no body to print, so standard
  // output stays empty.
  u.ctx.json = true;
  EXPECT_EQ(finish_command(u.ctx, usage_error("give --reason")), 2);
  EXPECT_EQ(u.err.text(), "error: give --reason\n");
  EXPECT_EQ(u.out.text(), "");
}

TEST(FinishCommand, ApiErrorPrintsItsTextAndIndentedDiagnostics) {
  // A diagnostic may be an object or an array; the array holds level, severity, code and message
  // in that order.
  const std::string body = R"({"code": "conflict", "detail": "stale base", "diagnostics": [
      {"level": "schema", "severity": "error", "code": "spec.bad", "message": "wrong",
       "file": "layers/a.toml", "line": 3},
      ["syntax", "warning", "toml.syntax", "odd"]]})";
  TestContext t;
  // The context "submitting CS-4" is missing from the expected text because the report of an API
  // error is built from the ApiError alone.
  EXPECT_EQ(finish_command(t.ctx, api_error(409, body).context("submitting CS-4")), 3);
  EXPECT_EQ(t.err.text(),
            "error: 409 stale base (conflict)\n"
            "  error [schema] layers/a.toml:3: wrong (spec.bad)\n"
            "  warning [syntax] odd (toml.syntax)\n");
  EXPECT_EQ(t.out.text(), "");
}

// A finding's message of lines keeps them, each further one indented under
// its finding; its other parts are one line each.
TEST(FinishCommand, DiagnosticsOfLinesStayUnderTheirFinding) {
  // Both the message and the file name carry a line feed. The indent and the escape keep the
  // forged "error:" from starting a line, where it would read as a report of the program.
  const std::string body = R"({"title": "Invalid", "diagnostics": [
      {"level": "schema", "severity": "error", "code": "spec.bad", "message": "wrong\nerror: forged",
       "file": "a\nerror: forged.toml"}]})";
  TestContext t;
  EXPECT_EQ(finish_command(t.ctx, api_error(422, body)), 3);
  EXPECT_EQ(t.err.text(),
            "error: 422 Invalid\n"
            "  error [schema] a\\nerror: forged.toml: wrong\n"
            "    error: forged (spec.bad)\n");
}

TEST(FinishCommand, JsonModePrintsTheErrorBodyFirst) {
  TestContext t;
  t.ctx.json = true;
  EXPECT_EQ(finish_command(t.ctx, api_error(422, R"({"title": "Invalid"})")), 3);
  EXPECT_EQ(t.out.text(), "{\n  \"title\": \"Invalid\"\n}\n");
  EXPECT_EQ(t.err.text(), "error: 422 Invalid\n");

  TestContext empty;
  empty.ctx.json = true;
  // An empty body is printed as an empty JSON string, and with no title or detail the message
  // falls back to "HTTP 502".
  EXPECT_EQ(finish_command(empty.ctx, api_error(502)), 1);
  EXPECT_EQ(empty.out.text(), "\"\"\n");
  EXPECT_EQ(empty.err.text(), "error: 502 HTTP 502\n");
}

TEST(FinishCommand, LinesPrintedBeforeALaterFailureStay) {
  struct Case {
    bool json;
    std::string out;
  };
  // Output already written is not taken back, so in JSON mode the error body follows the earlier
  // line on the same stream.
  for (const Case& c : {Case{false, "created team a\n"}, Case{true, "created team a\n{\n  \"title\": \"Gone\"\n}\n"}}) {
    TestContext t;
    t.ctx.json = c.json;
    (void)t.ctx.stdout.write_all("created team a\n");
    EXPECT_EQ(finish_command(t.ctx, api_error(409, R"({"title": "Gone"})").context("adding b")), 3);
    EXPECT_EQ(t.out.text(), c.out);
    EXPECT_EQ(t.err.text(), "error: 409 Gone\n");
  }
}

TEST(FinishCommand, OneBadDiagnosticEmptiesTheList) {
  TestContext t;
  // 4294967296 is 2^32, one more than 32 unsigned bits can hold. The unreadable second entry also
  // drops the valid first one, but the title is still reported.
  const std::string body = R"({"title": "Invalid", "diagnostics": [
      {"level": "spec", "severity": "error", "code": "a.b", "message": "m"},
      {"level": "spec", "severity": "error", "code": "a.b", "message": "m", "line": 4294967296}]})";
  EXPECT_EQ(finish_command(t.ctx, api_error(422, body)), 3);
  EXPECT_EQ(t.err.text(), "error: 422 Invalid\n");
}

// Whatever an error quotes (a plug-in module's standard error, a file, a
// server) is shown escaped; the lines of a message of several lines stay.
TEST(FinishCommand, ErrorTextIsShownEscaped) {
  TestContext t;
  const Error plugin("the module exited with code 3: \x1b]0;PWNED\a\x1b[2Jboom\r\nsecond line\xc2\x9b");
  EXPECT_EQ(finish_command(t.ctx, plugin), 1);
  EXPECT_EQ(t.err.text(),
            "error: the module exited with code 3: \\x1b]0;PWNED\\x07\\x1b[2Jboom\\r\nsecond line\\u{9b}\n");
}

// A reader that went away ends the command quietly; the status tells it.
TEST(FinishCommand, AReaderThatWentAwayEndsQuietly) {
  TestContext t;
  // 141 is 128 + 13, the status a shell gives for a process ended by SIGPIPE.
  EXPECT_EQ(finish_command(t.ctx, Error(ReaderGone()).context("writing to standard output")), 141);
  EXPECT_EQ(t.err.text(), "");
  EXPECT_EQ(exit_code_of(Error(ReaderGone())), kExitReaderGone);
}

TEST(FinishCommand, FailedStandardErrorWritesAreIgnored) {
  TestContext t;
  // With both streams failing, the status must still come from the error: 3 for the 409, not the 1
  // of a failed write.
  t.err.fail_writes();
  t.ctx.json = true;
  t.out.fail_writes();
  EXPECT_EQ(finish_command(t.ctx, api_error(409, "{}")), 3);
}

}  // namespace
}  // namespace wick
