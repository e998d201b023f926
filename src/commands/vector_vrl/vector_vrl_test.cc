/*
 * Checks how the local inputs of a VRL run are read and how its reply is printed. The table reader
 * and the event reader are fed literal texts from case lists, success and failure alike. A further
 * test writes real files to a temporary directory and reaches both readers through
 * `read_vrl_request`. The last one renders a response built by hand, so no VRL program is run
 * here.
 */
#include <variant>

#include <gtest/gtest.h>

#include "commands/testing/test_context.h"
#include "commands/vector_vrl/vector_vrl_family.h"
#include "commands/vector_vrl/vector_vrl_render.h"
#include "commands/vector_vrl/vrl_inputs.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "output/testing/memory_streams.h"
#include "plugin/telegraf_parser.h"
#include "plugin/vrl_program.h"

namespace wick {
namespace {

TEST(ReadEnrichmentTable, JsonOrNaiveCsv) {
  struct Case {
    const char* name;
    std::string text;
    std::string rows;  // compact JSON array, or the message
  };
  // In the last case the header counts as row 1 and the blank line is not counted, so `1,2` is row
  // 2, `3,4` row 3 and `5,6,7` row 4, although it stands on the fifth line of the text.
  const std::vector<Case> cases = {
      {"JSON array of objects", R"([{"ip":"1"},{"ip":2}])", R"([{"ip":"1"},{"ip":2}])"},
      {"empty JSON array", "[]", "[]"},
      {"JSON array of numbers", "[1,2]", "a JSON table is an array of objects"},
      {"JSON object read as CSV", R"({"a":1})", R"([])"},
      {"CSV trimmed, members in name order", "ip , city\n1.2.3.4, Berlin\n", R"([{"city":"Berlin","ip":"1.2.3.4"}])"},
      {"CR LF and blank lines", "a,b\r\n\r\n  \n1,2\r\n", R"([{"a":"1","b":"2"}])"},
      {"repeated column: last cell wins", "a,a\n1,2\n", R"([{"a":"2"}])"},
      {"header only", "a,b\n", "[]"},
      {"empty", "", "an empty table"},
      {"white space only", " \n\t\n", "an empty table"},
      {"row numbers skip blank lines", "a,b\n\n1,2\n3,4\n5,6,7\n", "row 4: 3 cells for 2 columns"},
  };
  for (const Case& c : cases) {
    auto table = read_enrichment_table(c.text);
    // One field holds either outcome: a message where rows were expected still fails, as the texts
    // differ.
    if (auto* rows = std::get_if<std::vector<Json>>(&table)) {
      EXPECT_EQ(Json(*rows).dump(), c.rows) << c.name;
    } else {
      EXPECT_EQ(std::get<std::string>(table), c.rows) << c.name;
    }
  }
}

// The events of a request as one JSON array text.
std::string events_array(const std::vector<std::string>& events) {
  std::string out = "[";
  // `out` starts with the bracket alone, so a size above 1 means that an event was already added
  // and a comma is due.
  for (const std::string& event : events) out += (out.size() > 1 ? "," : "") + event;
  return out + "]";
}

TEST(ReadEventFile, OneValueOrJsonLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string events;  // compact JSON array of the events, or the error
  };
  const std::vector<Case> cases = {
      {"array of two objects", R"([{"a":1},{"b":2}])", R"([{"a":1},{"b":2}])"},
      {"one object", R"( {"a":1} )", R"([{"a":1}])"},
      {"two lines", "{\"a\":1}\n{\"b\":2}\n", R"([{"a":1},{"b":2}])"},
      {"array of arrays", "[[1],[2]]", "[[1],[2]]"},
      {"an array on one line of several is one event", "[1]\n{\"b\":2}", "[[1],{\"b\":2}]"},
      {"empty file", "", "[]"},
      {"empty array", "[]", "[]"},
      {"CR LF lines", "1\r\n2\r\n", "[1,2]"},
      {"bad line counted past blank ones", "{}\n\n \n{}\nnope\n", "ev.json:5: "},
  };
  for (const Case& c : cases) {
    auto events = read_event_file("ev.json", c.text);
    if (events) {
      EXPECT_EQ(events_array(*events), c.events) << c.name;
    } else {
      // Only the start is compared, since the JSON reader's own wording follows the file name and
      // line number.
      EXPECT_TRUE(events.error().to_string().starts_with(c.events)) << c.name << ": " << events.error().to_string();
    }
  }
}

TEST(ReadVrlRequest, EventsInFileOrderTablesSplitAtTheFirstEquals) {
  TempDir dir;
  TestContext t;
  // The arguments below are bare file names, found through this directory.
  t.ctx.cwd = dir.path();
  write_test_file(dir.path() / "p.vrl", ".a = .b\n");
  write_test_file(dir.path() / "one.json", "[{\"n\":1},{\"n\":2}]");
  write_test_file(dir.path() / "two.jsonl", "{\"n\":3}\r\n\n{\"n\":4}\n");
  write_test_file(dir.path() / "first.csv", "ip\n1\n");
  write_test_file(dir.path() / "b=c.json", R"([{"ip":"2"}])");
  write_test_file(dir.path() / "other.csv", "k\nv\n");
  VectorVrlArgs args;
  args.program = "p.vrl";
  args.events = {"one.json", "two.jsonl"};
  // Three values give two tables, because `geo` is named twice.
  args.tables = {"geo=first.csv", "other=other.csv", "geo=b=c.json"};
  args.time = "2024-05-01T12:00:00Z";
  args.timezone = "Europe/Berlin";
  auto request = read_vrl_request(t.ctx, args);
  // The checks below dereference the request, so a failed read has to end the test here.
  ASSERT_TRUE(request) << request.error().to_string();
  EXPECT_EQ(request->program, ".a = .b\n");
  EXPECT_EQ(events_array(request->events), R"([{"n":1},{"n":2},{"n":3},{"n":4}])");
  ASSERT_EQ(request->enrichment_tables.size(), 2u);
  // The later "geo" replaces the earlier one; its file name keeps its "=".
  EXPECT_EQ(Json(request->enrichment_tables["geo"]).dump(), R"([{"ip":"2"}])");
  EXPECT_EQ(Json(request->enrichment_tables["other"]).dump(), R"([{"k":"v"}])");
  EXPECT_EQ(request->default_time, "2024-05-01T12:00:00Z");
  EXPECT_EQ(request->timezone, "Europe/Berlin");
  // Reading the inputs must print nothing on standard output.
  EXPECT_EQ(t.out.text(), "");
}

TEST(VectorVrlText, ResultsThenSummary) {
  VrlResponse response;
  response.vector_version = "0.39.0";
  response.vrl_version = "0.19.0";
  response.compiled = true;
  response.diagnostics_text = "warning: x\n";
  // The four results cover a plain output, a dropped event, a failed one and one left empty. The
  // dropped one also has an output of `1`, which must not be printed, while its error must. The
  // empty one prints no line but still counts, hence 4 events and 2 errors.
  response.results.resize(4);
  response.results[0].output = R"({"a":"x y","b":1})";
  response.results[1].dropped = true;
  response.results[1].output = "1";
  response.results[1].error = "aborted";
  response.results[2].error = "failed";
  EXPECT_EQ(vector_vrl_text(response),
            "warning: x\n{\"a\":\"x y\",\"b\":1}\n# dropped (abort)\n# error: aborted\n# error: failed\n"
            "# vector 0.39.0 (vrl 0.19.0): 4 event(s), 2 error(s)\n");
}

}  // namespace
}  // namespace wick
