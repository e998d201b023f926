/*
 * Checks the request text, the reading of answers and whole runs against a fixture module. Answer
 * texts go through the two separate readers and through read_vrl_answer, and the results must
 * agree, so the single-pass path is held to the verdicts of the slower one. The run tests use the
 * request's program to choose what the fixture answers, which lets them look at the time handed to
 * the module and at the order in which requests are refused.
 */
#include "plugin/vrl_program.h"

#include <regex>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_time.h"
#include "plugin/testing/fixtures.h"
#include "plugin/testing/response_values.h"

namespace wick {
namespace {

using testing::fixture_module;
using testing::make_runtime;
using testing::serialize_vrl_response;
using Kind = PluginError::Kind;

// The members every full answer needs, without braces so that cases can put others before or after
// them. It is 72 characters long and the expected columns count on that: in the duplicate case the
// brace, these 72, a comma and the 10 characters of "compiled" with its quotes end at column 84. A
// change in its length moves those columns.
constexpr const char* kFull = R"("abi":1,"vector_version":"0.38.0","vrl_version":"0.16.0","compiled":true)";

TEST(VrlRequest, CompactJsonInDeclaredOrder) {
  VrlRequest r;
  r.program = ".a = 1\n";
  r.default_time = "2024-05-01T12:00:00Z";
  // With no timezone and no tables set, neither key appears, while an empty event list is still
  // written.
  EXPECT_EQ(vrl_request_text(r, *r.default_time),
            R"({"abi":1,"program":".a = 1\n","events":[],"default_time":"2024-05-01T12:00:00Z"})");
  // The second event is a bare JSON string, which shows that events need not be objects and keep
  // their own quotes.
  r.events = {R"({"a":[true,null],"z":1})", R"("line")"};
  r.timezone = "Europe/Berlin";
  r.enrichment_tables["zones"] = {Json::parse(R"({"id":2,"name":"b"})")};
  // Added after `zones` but expected before it, since the map sorts by name. Its empty row list
  // must appear as [].
  r.enrichment_tables["codes"] = {};
  EXPECT_EQ(vrl_request_text(r, *r.default_time),
            R"({"abi":1,"program":".a = 1\n","events":[{"a":[true,null],"z":1},"line"],)"
            R"("default_time":"2024-05-01T12:00:00Z","timezone":"Europe/Berlin",)"
            R"("enrichment_tables":{"codes":[],"zones":[{"id":2,"name":"b"}]}})");
}

// How the two answer readers see a text: the Raw error, the full answer's
// printed form, or the reader's message. The run's own reading, which reads
// an answer once where it can, must come to the same verdict.
std::string answer_verdict(const std::string& text) {
  // Raw is asked first, as in the run's fallback path, and each early return below stands for one
  // verdict: unreadable for Raw, rejected, unreadable as a full answer, or printed.
  auto raw = read_vrl_raw(text);
  auto answer = read_vrl_answer(text);
  // The helper reports a test failure for a successful result, so it is called only on a failed
  // one.
  const auto answer_failure = answer.ok() ? std::nullopt : testing::plugin_failure(answer);
  if (!raw) {
    // The run adds its own prefix to the reader's message, and the rest must match to the column.
    // A fault found by the single pass must therefore not leak out in place of Raw's message.
    EXPECT_TRUE(answer_failure && answer_failure->kind() == Kind::Response &&
                answer_failure->message() == "invalid module response: " + raw.error().to_string())
        << text;
    return "raw: " + raw.error().to_string();
  }
  // Reached only when Raw could read the text; the message must be the module's own, without a
  // prefix.
  if (raw->error) {
    EXPECT_TRUE(answer_failure && answer_failure->kind() == Kind::Rejected && answer_failure->message() == *raw->error)
        << text;
    return "rejected: " + *raw->error;
  }
  auto response = read_vrl_response(text);
  if (!response) {
    EXPECT_TRUE(answer_failure && answer_failure->kind() == Kind::Response &&
                answer_failure->message() == "invalid module response: " + response.error().to_string())
        << text;
    return response.error().to_string();
  }
  // Compared as printed values, because the two responses hold views into different stores.
  const std::string printed = to_json_compact(serialize_vrl_response(*response));
  EXPECT_TRUE(answer.ok() && to_json_compact(serialize_vrl_response(*answer)) == printed) << text;
  // The command prints the answer without building its value.
  EXPECT_EQ(vrl_response_json_text(*response), to_json_pretty(serialize_vrl_response(*response)) + "\n") << text;
  return printed;
}

// The `want` column holds what answer_verdict returns: "raw: " marks a text that the error-only
// reader refused, "rejected: " an error text from the module, and a message without either comes
// from the full reader. Columns count from 1 and point at the last character read, so the number
// in {"abi":4294967296 ends at 1 + 5 + 1 + 10 = 17. Two documents in a row fail at 75, one past
// the 74 characters of the first.
TEST(VrlAnswerReader, AnswerShapes) {
  const std::string full = kFull;
  const std::string printed_empty =
      R"({"abi":1,"compiled":true,"diagnostics":[],"diagnostics_text":"","results":[],"vector_version":"0.38.0","vrl_version":"0.16.0"})";
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"defaults", "{" + full + "}\n", printed_empty},
      {"error null", R"({"error":null,)" + full + "}", printed_empty},
      {"error wins over a full answer", R"({"error":"unknown function",)" + full + "}", "rejected: unknown function"},
      {"error of another type", R"({"error":5,)" + full + "}",
       "raw: invalid type: integer `5`, expected a string at line 1 column 10"},
      {"other abi passes", R"({"abi":7,"vector_version":"v","vrl_version":"w","compiled":false})",
       R"({"abi":7,"compiled":false,"diagnostics":[],"diagnostics_text":"","results":[],"vector_version":"v","vrl_version":"w"})"},
      {"compiled missing", R"({"abi":1,"vector_version":"v","vrl_version":"w"})",
       "missing field `compiled` at line 1 column 48"},
      {"duplicate", "{" + full + R"(,"compiled":true})", "duplicate field `compiled` at line 1 column 84"},
      {"abi too large", R"({"abi":4294967296,"vector_version":"v","vrl_version":"w","compiled":true})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {"results: null output and error, null event, unknown members",
       "{" + full +
           R"(,"x":{"y":1},"results":[{"event":null,"dropped":false,"z":[]},{"event":{"a":1},"output":null,"error":null,"dropped":true}]})",
       R"({"abi":1,"compiled":true,"diagnostics":[],"diagnostics_text":"","results":[{"dropped":false,"error":null,"event":null,"output":null},{"dropped":true,"error":null,"event":{"a":1},"output":null}],"vector_version":"0.38.0","vrl_version":"0.16.0"})"},
      {"result without event", "{" + full + R"(,"results":[{"dropped":false}]})",
       "missing field `event` at line 1 column 102"},
      {"result as a short array", "{" + full + R"(,"results":[[1,null,false]]})",
       "invalid length 3, expected struct VrlResult with 4 elements at line 1 column 99"},
      {"result as a full array", "{" + full + R"(,"results":[[1,2,false,"e"]]})",
       R"({"abi":1,"compiled":true,"diagnostics":[],"diagnostics_text":"","results":[{"dropped":false,"error":"e","event":1,"output":2}],"vector_version":"0.38.0","vrl_version":"0.16.0"})"},
      {"diagnostic",
       "{" + full +
           R"(,"diagnostics":[{"severity":"error","code":103,"message":"m","labels":[{"message":"here","primary":true,"start":0,"end":4}],"notes":["n"]}],"diagnostics_text":"error[E103]"})",
       R"({"abi":1,"compiled":true,"diagnostics":[{"code":103,"labels":[{"end":4,"message":"here","primary":true,"start":0}],"message":"m","notes":["n"],"severity":"error"}],"diagnostics_text":"error[E103]","results":[],"vector_version":"0.38.0","vrl_version":"0.16.0"})"},
      {"negative code", "{" + full + R"(,"diagnostics":[{"severity":"e","code":-1,"message":"m"}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 114"},
      {"fractional start",
       "{" + full +
           R"(,"diagnostics":[{"severity":"e","code":1,"message":"m","labels":[{"message":"l","primary":false,"start":1.5,"end":2}]}]})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 180"},
      {"primary as text",
       "{" + full +
           R"(,"diagnostics":[{"severity":"e","code":1,"message":"m","labels":[{"message":"l","primary":"yes","start":1,"end":2}]}]})",
       "invalid type: string \"yes\", expected a boolean at line 1 column 168"},
      {"two documents", "{" + full + "}{" + full + "}", "raw: trailing characters at line 1 column 75"},
      {"empty output", "", "raw: EOF while parsing a value at line 1 column 0"},
      {"array answer", "[]", "raw: invalid length 0, expected struct Raw with 1 element at line 1 column 2"},
      {"error after a field the full answer refuses", R"({"abi":-1,"error":"late"})", "rejected: late"},
      {"error given twice", R"({"error":null,)" + full + R"(,"error":"x"})",
       "raw: duplicate field `error` at line 1 column 94"},
      {"error in an array answer", R"(["no"])", "rejected: no"},
      {"events and outputs printed in key order",
       "{" + full +
           R"(,"results":[{"event":{"b":[{}],"a":"x:{,\"}"},"output":{"z":1,"y":{"q":[]}},"dropped":false,"error":"e,:"}]})",
       R"({"abi":1,"compiled":true,"diagnostics":[],"diagnostics_text":"","results":[{"dropped":false,"error":"e,:","event":{"a":"x:{,\"}","b":[{}]},"output":{"y":{"q":[]},"z":1}}],"vector_version":"0.38.0","vrl_version":"0.16.0"})"},
  };
  // The verdict function also makes checks of its own and reports them with the text, so a failing
  // case can show up twice.
  for (const Case& c : cases) EXPECT_EQ(answer_verdict(c.text), c.want) << c.name;
}

TEST(RunVrlProgram, RunsWithTheRequestTime) {
  auto runtime = make_runtime();
  const auto module = fixture_module("vrl_answer");
  VrlRequest request;
  // The fixture is expected to answer with the program text, putting the request's default_time
  // for $TIME and its clock in seconds for $CLOCK.
  request.program = R"({"abi":7,"vector_version":"$TIME","vrl_version":"$CLOCK","compiled":true})";
  request.default_time = "2024-05-01T14:00:00+02:00";
  auto response = run_vrl_program(*runtime, module, request);
  ASSERT_TRUE(response.ok()) << response.error().to_string();
  // The request spoke abi 1 and the answer says 7: only the request's number is checked, and the
  // answer's is passed on.
  EXPECT_EQ(response->abi, 7u);
  EXPECT_EQ(response->vector_version, "2024-05-01T14:00:00+02:00");
  // 14:00 at +02:00 is 12:00 UTC, which is 1714564800 seconds after the epoch. The text itself
  // arrives unchanged, offset included.
  EXPECT_EQ(response->vrl_version, "1714564800");

  // Without a time the host must supply one, so the test can check only its form and that it
  // agrees with the clock.
  request.default_time.reset();
  response = run_vrl_program(*runtime, module, request);
  ASSERT_TRUE(response.ok()) << response.error().to_string();
  EXPECT_TRUE(std::regex_match(response->vector_version, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z)")))
      << response->vector_version;
  // Text and clock must come from one reading of the time. Two readings could fall on either side
  // of a second and differ by one; a fraction in the text plays no part, as whole seconds are
  // compared.
  EXPECT_EQ(std::to_string(parse_default_time(response->vector_version)->seconds), response->vrl_version);
}

TEST(RunVrlProgram, Refusals) {
  const auto module = fixture_module("vrl_answer");
  // Not a module at all. Cases that use it expect InvalidRequest, which proves that the request is
  // refused before these bytes matter.
  const std::vector<std::uint8_t> not_wasm = {1, 2, 3};
  VrlRequest base;
  // Carries an error text and a complete answer together, so a run that gets through ends as
  // Rejected and not as a response.
  base.program = std::string("{\"error\":\"unknown function `foo`\",") + kFull + "}";
  base.default_time = "2024-05-01T12:00:00Z";
  // Measured on the real request text, so the limit cases sit exactly on the edge: this size runs
  // and one byte less is refused.
  const std::size_t request_size = vrl_request_text(base, *base.default_time).size();

  struct Case {
    const char* name;
    VrlRequest request;
    std::size_t request_limit;
    bool real_module;
    Kind kind;
    std::string display;
  } cases[] = {
      {"abi",
       [&] {
         auto r = base;
         r.abi = 2;
         // The time is broken too, yet the message expected is the one about the abi, which fixes
         // the order of the two checks.
         r.default_time = "junk";
         return r;
       }(),
       request_size, false, Kind::InvalidRequest, "invalid request: abi 2 is not supported, this host speaks 1"},
      {"default_time",
       [&] {
         auto r = base;
         r.default_time = "2024-05-01";
         return r;
       }(),
       request_size, false, Kind::InvalidRequest, "invalid request: default_time 2024-05-01: premature end of input"},
      {"one byte over the limit", base, request_size - 1, false, Kind::InvalidRequest,
       "invalid request: request larger than " + std::to_string(request_size - 1) + " bytes"},
      {"exactly the limit runs", base, request_size, true, Kind::Rejected, "unknown function `foo`"},
      {"unreadable answer",
       [&] {
         auto r = base;
         // Has no error member, so Raw accepts it and the full reader reports the first missing
         // field at the closing brace, column 9.
         r.program = "{\"abi\":1}";
         return r;
       }(),
       1 << 20, true, Kind::Response, "invalid module response: missing field `vector_version` at line 1 column 9"},
  };
  for (const Case& c : cases) {
    // Limits are given when a runtime is made, so each case needs its own.
    PluginLimits limits;
    limits.request_bytes = c.request_limit;
    auto runtime = make_runtime(limits);
    auto r = run_vrl_program(*runtime, c.real_module ? module : not_wasm, c.request);
    auto e = testing::plugin_failure(r);
    // Stops here when there is no plug-in error, since the lines below dereference it.
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->kind(), c.kind) << c.name;
    EXPECT_EQ(e->message(), c.display) << c.name;
  }
}

}  // namespace
}  // namespace wick
