/*
 * Checks the summary and the text on results built by hand, without running a module. The metrics
 * of a result are a span into a vector local to the test, so that vector has to outlive the
 * results and must not grow.
 */
#include <gtest/gtest.h>

#include "commands/telegraf_parse/telegraf_parse_render.h"
#include "core/json.h"
#include "plugin/telegraf_parser.h"

namespace wick {
namespace {

// A metric whose tags and fields are compact object texts.
Metric metric(std::string_view tags, std::string_view fields) { return Metric{"m", tags, fields, ""}; }

TEST(SummarizeParsedMetrics, KeysTypesAndErrorsOverAllSamples) {
  std::vector<SampleResult> results(3);
  results[0].sample = "a";
  // `value` is seen as 1, 1.5 and "s", which gives three types and a conflict. `v2` is null and
  // then an array, but both count as "other", so it is no conflict.
  const std::vector<Metric> metrics = {metric(R"({"host":"x"})", R"({"v2":null,"value":1})"),
                                       metric(R"({"dc":"y"})", R"({"v2":[],"value":1.5})"),
                                       metric("{}", R"({"ok":true,"value":"s"})")};
  results[0].metrics = std::span(metrics).first(2);
  results[1].sample = "b";
  results[1].metrics = std::span(metrics).subspan(2);
  // This sample has a metric as well as an error, and the totals of 3 metrics and 1 error include
  // both.
  results[1].error = "bad";
  results[2].sample = "c";
  const Json summary = summarize_parsed_metrics(results);
  EXPECT_EQ(summary.dump(), R"({"errors":1,"field_keys":["ok","v2","value"],"metrics":3,"tag_keys":["dc","host"],)"
                            R"("type_conflicts":{"value":["float","integer","string"]}})");
  EXPECT_EQ(summarize_parsed_metrics({}).dump(),
            R"({"errors":0,"field_keys":[],"metrics":0,"tag_keys":[],"type_conflicts":{}})");
}

TEST(TelegrafParseText, BlocksThenSummary) {
  TelegrafParseResponse response;
  response.telegraf_version = "1.30.0";
  response.results.resize(3);
  response.results[0].sample = "a.json";
  // No final newline here, but sample c has one; the output shows a single line break for either.
  response.results[0].line_protocol = "m v=1i 1";
  response.results[0].warnings = {"w1", "w2"};
  response.results[1].sample = "b.json";
  response.results[1].error = "bad input";
  response.results[2].sample = "c.json";
  response.results[2].line_protocol = "m v=2 1\n";
  // 2.0 is a whole number but its text has a point, so it is a float and conflicts with 1.
  const std::vector<Metric> metrics = {metric(R"({"t":"1"})", R"({"value":1})"), metric("{}", R"({"value":2.0})")};
  response.results[0].metrics = std::span(metrics).first(1);
  response.results[2].metrics = std::span(metrics).subspan(1);
  const std::string text = telegraf_parse_text(response, summarize_parsed_metrics(response.results));
  EXPECT_EQ(text,
            "# a.json\nm v=1i 1\n# warning: w1\n# warning: w2\n"
            "# b.json\n# error: bad input\n"
            "# c.json\nm v=2 1\n"
            "# telegraf 1.30.0: 2 metric(s); tags: t; fields: value\n"
            "# type conflict: value is float,integer\n");
  TelegrafParseResponse empty;
  empty.telegraf_version = "1.30.0";
  EXPECT_EQ(telegraf_parse_text(empty, summarize_parsed_metrics({})),
            "# telegraf 1.30.0: 0 metric(s); tags: -; fields: -\n");
}

}  // namespace
}  // namespace wick
