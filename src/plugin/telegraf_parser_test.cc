/*
 * Tests the path from request text to printed answer: the JSON sent to a module, the reader's
 * results and exact error messages, the checks on a finished run, and the output form. The reader
 * and printer tests work on literal text and records, while the run tests execute fixture modules
 * in a runtime. Messages are compared in full, columns included, so a change in wording or in
 * where the reader stops shows up here.
 */
#include "plugin/telegraf_parser.h"

#include <regex>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_error.h"
#include "plugin/testing/fixtures.h"
#include "plugin/testing/response_values.h"

namespace wick {
namespace {

using testing::fixture_module;
using testing::make_runtime;
using testing::serialize_telegraf_parse_response;
using Kind = PluginError::Kind;

// The base request leaves metric_name and default_time unset and the abi at its default, so a test
// sets only what it is about. The second sample has empty data on purpose.
TelegrafParseRequest sample_request() {
  TelegrafParseRequest r;
  r.parser = "json";
  r.config_toml = "json_name_key = \"n\"\n";
  r.samples = {{"cpu.json", "eyJhIjoxfQ=="}, {"mem.json", ""}};
  return r;
}

TEST(TelegrafRequest, CompactJsonInDeclaredOrder) {
  TelegrafParseRequest r = sample_request();
  EXPECT_EQ(telegraf_request_text(r, r.default_time),
            R"({"abi":1,"parser":"json","config_toml":"json_name_key = \"n\"\n","samples":[)"
            R"({"name":"cpu.json","data_b64":"eyJhIjoxfQ=="},{"name":"mem.json","data_b64":""}]})");
  r.metric_name = "m\u00e9tric\x01";
  r.default_time = "2024-05-01T12:00:00Z";
  r.samples.clear();
  EXPECT_EQ(telegraf_request_text(r, r.default_time),
            "{\"abi\":1,\"parser\":\"json\",\"config_toml\":\"json_name_key = \\\"n\\\"\\n\","
            "\"metric_name\":\"m\u00e9tric\\u0001\",\"default_time\":\"2024-05-01T12:00:00Z\",\"samples\":[]}");
}

// The reader's verdict on an answer: its message, or a summary of what it
// read.
std::string read_telegraf_answer(const std::string& text) {
  // No expected count is passed, so nothing is reserved and the vectors grow while the answer is
  // read.
  auto raw = read_raw_response(text);
  if (!raw) return raw.error().to_string();
  std::string out = "abi " + std::to_string(raw->abi) + " version '" + raw->telegraf_version + "'";
  out += raw->results ? " results " + std::to_string(raw->results->size()) : " no results";
  if (raw->error) out += " error '" + *raw->error + "'";
  return out;
}

// The columns show where the reader notices a problem. A missing member is known only at the
// closing brace, so {"error":"boom"} fails at column 16, its last character, whereas a duplicate
// is caught at the end of the second key, column 14. For an answer given as an array, the reported
// length is the position of the first required element that is lacking: ["m"] gives 3, not 1,
// because tags and fields may be left out and time may not. The value 4294967296 is the first one
// beyond 32 bits.
TEST(RawResponseReader, AnswerShapes) {
  struct Case {
    const char* name;
    const char* text;
    // Either the reader's error message or the summary made by read_telegraf_answer.
    const char* want;
  } cases[] = {
      {"minimal", R"({"abi":1})", "abi 1 version '' no results"},
      {"results null", R"({"abi":1,"results":null,"error":null})", "abi 1 version '' no results"},
      {"results empty", R"({"abi":1,"results":[]})", "abi 1 version '' results 0"},
      {"unknown members skipped at every level",
       R"({"abi":1,"x":[1],"results":[{"sample":"s","y":{},"metrics":[{"name":"m","z":1,"time":"t"}]}]})",
       "abi 1 version '' results 1"},
      {"error only", R"({"error":"boom"})", "missing field `abi` at line 1 column 16"},
      {"error beside results", R"({"abi":1,"results":[],"error":"boom"})", "abi 1 version '' results 0 error 'boom'"},
      {"version null", R"({"abi":1,"telegraf_version":null})",
       "invalid type: null, expected a string at line 1 column 32"},
      {"parsers typed", R"({"abi":1,"parsers":[1]})",
       "invalid type: integer `1`, expected a string at line 1 column 21"},
      {"metric without time", R"({"abi":1,"results":[{"sample":"s","metrics":[{"name":"m"}]}]})",
       "missing field `time` at line 1 column 57"},
      {"number among tags",
       R"({"abi":1,"results":[{"sample":"s","metrics":[{"name":"m","tags":{"a":1},"time":"t"}]}]})",
       "invalid type: integer `1`, expected a string at line 1 column 70"},
      {"tags not a map", R"({"abi":1,"results":[{"sample":"s","metrics":[{"name":"m","tags":[],"time":"t"}]}]})",
       "invalid type: sequence, expected a map at line 1 column 64"},
      {"warnings null", R"({"abi":1,"results":[{"sample":"s","warnings":null}]})",
       "invalid type: null, expected a sequence at line 1 column 49"},
      {"abi negative", R"({"abi":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {"abi too large", R"({"abi":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {"abi with fraction", R"({"abi":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 10"},
      {"abi with exponent", R"({"abi":1e0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 10"},
      {"duplicate", R"({"abi":1,"abi":1})", "duplicate field `abi` at line 1 column 14"},
      {"as array", R"([1,"1.30",[["s",[["m",{},{},"t"]]]]])", "abi 1 version '1.30' results 1"},
      {"empty array", "[]", "invalid length 0, expected struct RawResponse with 5 elements at line 1 column 2"},
      {"short sample result", R"([1,"",[[]]])",
       "invalid length 0, expected struct SampleResult with 5 elements at line 1 column 9"},
      {"short metric", R"([1,"",[["s",[["m"]]]]])",
       "invalid length 3, expected struct Metric with 4 elements at line 1 column 18"},
      {"long array", R"([1,"",null,null,null,6])", "trailing characters at line 1 column 22"},
      {"not an object", R"("ok")", "invalid type: string \"ok\", expected struct RawResponse at line 1 column 4"},
      {"trailing text", "{\"abi\":1}\nok", "trailing characters at line 2 column 1"},
      {"trailing white space", "{\"abi\":1}\r\n\t ", "abi 1 version '' no results"},
      {"nothing", "", "EOF while parsing a value at line 1 column 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_telegraf_answer(c.text), c.want) << c.name;
}

// Reads two metrics whose texts need work, such as escapes, unsorted and repeated keys and inner
// spaces, to pin down what the views hold after reading.
TEST(RawResponseReader, FieldValuesAreKeptAsRead) {
  auto read = read_raw_response(
      R"({"abi":1,"results":[{"sample":"s\u00e9","error":"bad line","warnings":["a\tb", "c"],"metrics":[)"
      R"({"name":"m","tags":{"b":"2","a":"1","a":"3"},"fields":{"n":null,"f":1.5,"i":-3,"u":7},"time":"x"},)"
      R"({"name":"m2","tags":{ "a" : "\u0031" },"fields":{"f":1e2},"time":"y"}]}]})");
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  // The texts stay with the record's store wherever the record goes.
  const RawResponse raw = std::move(read).value();
  // The record has been moved since it was read, so these checks also show that the spans and
  // views survive the move.
  const SampleResult& s = raw.results->at(0);
  EXPECT_EQ(s.sample, "s\u00e9");
  EXPECT_EQ(s.error, "bad line");
  EXPECT_EQ(s.warnings, (std::vector<std::string_view>{"a\tb", "c"}));
  ASSERT_EQ(s.metrics.size(), 2u);
  const Metric& m = s.metrics[0];
  // The keys come out sorted, and of the two values given for `a` the later one, "3", is kept.
  EXPECT_EQ(m.tags, R"({"a":"3","b":"2"})");
  // A null field is kept as a member, not dropped, and numbers keep their kind: 1.5 stays a
  // fraction, -3 and 7 stay integers.
  EXPECT_EQ(m.fields, R"({"f":1.5,"i":-3,"n":null,"u":7})");
  EXPECT_EQ(m.time, "x");
  const Metric& m2 = s.metrics[1];
  EXPECT_EQ(m2.tags, R"({"a":"1"})");
  // Numbers are rewritten in a uniform form, so 1e2 is stored as 100.0 and remains a
  // floating-point value.
  EXPECT_EQ(m2.fields, R"({"f":100.0})");
  EXPECT_EQ(compact_object_members(m.fields).size(), 4u);
  EXPECT_TRUE(testing::value_of_compact(m.fields)["n"].is_null());
}

// Uses the fixture that prints back whatever follows the word "echo", so a case can dictate the
// module's standard output exactly. The module itself succeeds in these runs, which leaves the
// reading of the answer and the checks after it as the source of the failures.
TEST(RunModule, AnswerChecksInOrder) {
  auto runtime = make_runtime();
  const auto module = fixture_module("behave");
  struct Case {
    const char* name;
    std::string answer;
    Kind kind;
    std::string display;
  } cases[] = {
      {"unreadable", "{\"abi\":1", Kind::Response,
       "invalid module response: EOF while parsing an object at line 1 column 8"},
      {"nothing written", "", Kind::Response, "invalid module response: EOF while parsing a value at line 1 column 0"},
      {"error wins over abi", R"({"abi":2,"error":"unknown parser"})", Kind::Rejected, "unknown parser"},
      {"other abi", R"({"abi":2})", Kind::Response, "invalid module response: module answered with abi 2"},
  };
  for (const Case& c : cases) {
    // The fixture splits at the first space only, so spaces inside the answer survive. With an
    // empty answer the request is just "echo " and the module writes nothing.
    auto r = run_module(*runtime, ModuleRef::bytes(module), "echo " + c.answer, UtcTime{});
    auto e = testing::plugin_failure(r);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->kind(), c.kind) << c.name;
    // Response messages carry the prefix "invalid module response: ", whereas a rejection shows
    // the module's own words alone.
    EXPECT_EQ(e->message(), c.display) << c.name;
  }
  // A null error counts as no error. The missing results are no failure at this level, since
  // run_telegraf_parser is what insists on them.
  auto ok = run_module(*runtime, ModuleRef::bytes(module), R"(echo {"abi":1,"error":null})", UtcTime{});
  EXPECT_TRUE(ok.ok());
}

TEST(RunTelegrafParser, RunsTheModuleWithTheRequestTime) {
  auto runtime = make_runtime();
  const auto module = fixture_module("telegraf_parser");
  TelegrafParseRequest request = sample_request();
  // An offset other than Z tells the text apart from the instant: 14:00 at +02:00 is 12:00 UTC, or
  // 1714564800 seconds, the clock value expected below.
  request.default_time = "2024-05-01T14:00:00+02:00";
  auto response = run_telegraf_parser(*runtime, module, request);
  ASSERT_TRUE(response.ok()) << response.error().to_string();
  EXPECT_EQ(response->abi, 1u);
  EXPECT_EQ(response->telegraf_version, "1.30.0");
  ASSERT_EQ(response->results.size(), 2u);
  ASSERT_EQ(response->results[0].metrics.size(), 1u);
  const Metric& m = response->results[0].metrics[0];
  // The text goes out unchanged; the module's clock reads the instant.
  EXPECT_EQ(m.time, "2024-05-01T14:00:00+02:00");
  EXPECT_EQ(testing::value_of_compact(m.fields)["clock"], 1714564800);
  EXPECT_EQ(response->results[1].sample, "mem.json");

  // Without a default time the host fills one in, which cannot be predicted, so the checks below
  // look at its form and at its agreement with the module's clock.
  request.default_time.reset();
  response = run_telegraf_parser(*runtime, module, request);
  ASSERT_TRUE(response.ok()) << response.error().to_string();
  ASSERT_EQ(response->results[0].metrics.size(), 1u);
  // Fetched again from the new response: the assignment replaced the stores of the first one, so
  // `m` above must not be used from here on.
  const Metric& now = response->results[0].metrics[0];
  EXPECT_TRUE(std::regex_match(std::string(now.time),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?Z)")))
      << now.time;
  // Text and clock stem from the same settled instant, so whole seconds can be compared exactly
  // without allowing for time passing between two readings.
  EXPECT_EQ(parse_default_time(std::string(now.time))->seconds,
            testing::value_of_compact(now.fields)["clock"].get<std::int64_t>());
}

// Cases with real_module false pass three bytes that cannot be a WebAssembly module. Getting
// InvalidRequest for them shows that the request is checked before the module is used at all.
TEST(RunTelegrafParser, Refusals) {
  auto runtime = make_runtime();
  const auto module = fixture_module("telegraf_parser");
  const std::vector<std::uint8_t> not_wasm = {1, 2, 3};
  struct Case {
    const char* name;
    TelegrafParseRequest request;
    bool real_module;
    Kind kind;
    std::string display;
  } cases[] = {
      {"abi before anything runs",
       [] {
         auto r = sample_request();
         r.abi = 2;
         // A second fault beside the wrong abi, there to show that the abi is checked before the
         // default time is read.
         r.default_time = "junk";
         return r;
       }(),
       false, Kind::InvalidRequest, "invalid request: abi 2 is not supported, this host speaks 1"},
      {"unreadable default_time",
       [] {
         auto r = sample_request();
         r.default_time = "noon";
         return r;
       }(),
       false, Kind::InvalidRequest, "invalid request: default_time noon: input contains invalid characters"},
      {"no results",
       [] {
         auto r = sample_request();
         // The reader accepts an answer without results, so this refusal comes from the last check
         // in run_telegraf_parser.
         r.parser = "no-results";
         return r;
       }(),
       true, Kind::Response, "invalid module response: no results"},
  };
  for (const Case& c : cases) {
    auto r = run_telegraf_parser(*runtime, c.real_module ? module : not_wasm, c.request);
    auto e = testing::plugin_failure(r);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->kind(), c.kind) << c.name;
    EXPECT_EQ(e->message(), c.display) << c.name;
  }
}

// Compares two ways of printing one response, through a built JSON value and directly from the
// records, which have to agree to the byte.
TEST(SerializeTelegrafParseResponse, PrintedForm) {
  TelegrafParseResponse response;
  response.abi = 1;
  response.telegraf_version = "1.30.0";
  SampleResult full;
  full.sample = "a";
  // The result only views this vector, so it has to outlive `response`; the response's own storage
  // pointers stay empty, and printing does not consult them.
  const std::vector<Metric> metrics = {Metric{"cpu", R"({"host":"h"})", R"({"n":null,"v":1.5})", "t"}};
  full.metrics = metrics;
  full.line_protocol = "cpu v=1.5";
  full.warnings = {"w"};
  full.error = "partly";
  // Left at its defaults apart from the name, this one shows that members without content are
  // still printed: a null error, an empty line_protocol and empty lists.
  SampleResult bare;
  bare.sample = "b";
  response.results = {full, bare};
  EXPECT_EQ(
      to_json_compact(serialize_telegraf_parse_response(response)),
      R"({"abi":1,"results":[)"
      R"({"error":"partly","line_protocol":"cpu v=1.5","metrics":[{"fields":{"n":null,"v":1.5},"name":"cpu","tags":{"host":"h"},"time":"t"}],"sample":"a","warnings":["w"]},)"
      R"({"error":null,"line_protocol":"","metrics":[],"sample":"b","warnings":[]}],"telegraf_version":"1.30.0"})");
  // The command prints it without building the value, with members added.
  EXPECT_EQ(telegraf_response_json_text(response, Json::object()),
            to_json_pretty(serialize_telegraf_parse_response(response)) + "\n");
  // The added key sorts between results and telegraf_version, so it must land in the middle of the
  // output and not at the end. Its value holds a number, a list and an empty object to exercise
  // nested layout.
  Json with_summary = serialize_telegraf_parse_response(response);
  const Json summary = Json::parse(R"({"metrics":1,"tag_keys":["host"],"type_conflicts":{}})");
  with_summary["summary"] = summary;
  EXPECT_EQ(telegraf_response_json_text(response, Json{{"summary", summary}}), to_json_pretty(with_summary) + "\n");
  // An empty list is laid out differently from one with entries, so the two printers are compared
  // on it separately.
  response.results.clear();
  EXPECT_EQ(telegraf_response_json_text(response, Json::object()),
            to_json_pretty(serialize_telegraf_parse_response(response)) + "\n");
}

}  // namespace
}  // namespace wick
