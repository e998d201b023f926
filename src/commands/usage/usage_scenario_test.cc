// `wickctl usage` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"

namespace wick {
namespace {

// The query is part of the expected target, so these scenarios also fix the agent kind that the
// command asks for.
const std::string kListPath = "/api/v1/agents?kind=glimmerwick-agent";

// Covers which agents are kept and which exit status follows. A collection error on a host gives
// 3, with the output still complete; a reply that cannot be read gives 1, with nothing on standard
// output. An object without `items` is still a readable reply, so it gives the header, a count of
// 0 and success.
TEST(UsageScenario, List) {
  // Host "b" has a runner but no usage, so it is left out and the count is 2, not 3. Host "c" has
  // only an error, which is enough to be kept and to cause status 3. The reply also carries a
  // `next_cursor`, yet the scenario has a single exchange: the command reads one page and does not
  // follow the cursor.
  const char* const agents =
      R"({"items": [{"host_name": "a", "runner": {"usage": {"last_collection": "2024-05-01T12:00:00.5Z",
                                                             "products": ["x"], "error": null}}},
                    {"host_name": "b", "runner": {}},
                    {"host_name": "c", "runner": {"usage": {"error": "denied"}}}], "next_cursor": "more"})";
  run_scenarios({
      {.name = "only collecting agents; an error gives 3 after the table",
       .args = {"usage", "list"},
       .exchanges = {{.target = kListPath, .reply = json_reply(200, agents)}},
       .out = "HOST  COLLECTED               PRODUCTS  ERROR\n"
              "a     2024-05-01T12:00:00.5Z  x         -\n"
              "c     -                       -         denied\n"
              "hosts collecting: 2\n",
       .status = 3},
      {.name = "JSON mode prints the kept array, also with 3",
       .args = {"-o", "json", "usage", "list"},
       .exchanges = {{.target = kListPath,
                      .reply = json_reply(
                          200, R"({"items": [{"runner": {"usage": {"error": "x"}}}, {"runner": {"usage": null}}]})")}},
       .out = "[\n  {\n    \"runner\": {\n      \"usage\": {\n        \"error\": \"x\"\n      }\n    }\n  }\n]\n",
       .status = 3},
      {.name = "a reply that is not JSON: no table, not 0",
       .args = {"usage", "list"},
       .exchanges = {{.target = kListPath, .reply = json_reply(200, "<html><body>Service busy</body></html>")}},
       .err = "error: the reply to GET /api/v1/agents?kind=glimmerwick-agent is not a JSON object\n",
       .status = 1},
      {.name = "a reply cut short, JSON mode: nothing on stdout",
       .args = {"-o", "json", "usage", "list"},
       .exchanges = {{.target = kListPath, .reply = json_reply(200, R"({"items": [{"runner": )")}},
       .err = "error: the reply to GET /api/v1/agents?kind=glimmerwick-agent is not a JSON object\n",
       .status = 1},
      {.name = "no items: header, count 0, status 0",
       .args = {"usage", "list"},
       .exchanges = {{.target = kListPath, .reply = json_reply(200, "{}")}},
       .out = "HOST  COLLECTED  PRODUCTS  ERROR\nhosts collecting: 0\n"},
  });
}

// Follows the two requests of `usage show` and the points where the second must not be sent: an
// agent record whose id is missing or not a string, and a 404 for the host. Those scenarios list a
// single exchange.
TEST(UsageScenario, Show) {
  // The configuration arrives as JSON text inside a JSON string, so it is parsed twice: once as
  // the reply, once as the document in `content`. The blanks around the inner document do no harm.
  const char* const config =
      R"({"content": " {\"usage\": {\"object\": \"apps\", \"web\": {\"domains\": [\"example.com\"]}}} "})";
  // The space in "pc 1" and the slash in "ag/1" check that both path segments are encoded; a bare
  // slash would split the id into two segments. The collection time loses its fraction here, from
  // 12:00:00.5Z to 12:00:00Z, while the list prints it in full. Content that is valid JSON
  // followed by " x" is not accepted as JSON text, so that host collects nothing, with status 0;
  // the number 5 as content gives null in the same way.
  run_scenarios({
      {.name = "two requests; the configuration's usage with the agent's health",
       .args = {"usage", "show", "pc 1"},
       .exchanges = {{.target = "/api/v1/agents/pc%201", .reply = json_reply(200, R"({"id": "ag/1", "host_name": "pc-1",
                              "runner": {"usage": {"last_collection": "2024-05-01T12:00:00.5Z"}}})")},
                     {.target = "/api/v1/agents/ag%2F1/config", .reply = json_reply(200, config)}},
       .out = "host:          pc-1\n"
              "object:        apps\n"
              "interval:      -\n"
              "port:          -\n"
              "unmapped:      -\n"
              "collected:     2024-05-01T12:00:00Z\n"
              "products seen: -\n"
              "error:         -\n"
              "\n"
              "web domains (nothing else is recorded):\n"
              "  example.com\n"},
      {.name = "unparsable content collects nothing",
       .args = {"usage", "show", "pc-2"},
       .exchanges =
           {{.target = "/api/v1/agents/pc-2", .reply = json_reply(200, R"({"id": "a2", "host_name": "pc-2"})")},
            {.target = "/api/v1/agents/a2/config", .reply = json_reply(200, R"({"content": "{\"usage\": 1} x"})")}},
       .out = "pc-2 collects no usage\n"},
      {.name = "an agent without an id: refused, its configuration never asked for",
       .args = {"usage", "show", "pc 2"},
       .exchanges = {{.target = "/api/v1/agents/pc%202",
                      .reply = json_reply(200, R"({"kind": "glimmerwick-agent", "host_name": "pc-2"})")}},
       .err = "error: the glimmerwick-agent agent on pc 2 has no id\n",
       .status = 1},
      {.name = "an id that is no text counts as none",
       .args = {"-o", "json", "usage", "show", "pc-2"},
       .exchanges = {{.target = "/api/v1/agents/pc-2", .reply = json_reply(200, R"({"id": 7})")}},
       .err = "error: the - agent on pc-2 has no id\n",
       .status = 1},
      {.name = "JSON mode: the view, host null when absent",
       .args = {"-o", "json", "usage", "show", "x"},
       .exchanges = {{.target = "/api/v1/agents/x", .reply = json_reply(200, R"({"id": "i"})")},
                     {.target = "/api/v1/agents/i/config", .reply = json_reply(200, R"({"content": 5})")}},
       .out = "{\n  \"collects\": null,\n  \"health\": null,\n  \"host\": null\n}\n"},
      {.name = "an unknown host: no second request",
       .args = {"usage", "show", "x"},
       .exchanges = {{.target = "/api/v1/agents/x", .reply = json_reply(404, R"({"title": "Not Found"})")}},
       .err = "error: 404 Not Found\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
