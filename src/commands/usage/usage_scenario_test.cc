// `wickctl usage` end to end against the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/server_scenario.h"

namespace wick {
namespace {

const std::string kListPath = "/api/v1/agents?kind=glimmerwick-agent";

TEST(UsageScenario, List) {
  const char* const agents =
      R"({"items": [{"host_name": "a", "runner": {"usage": {"last_collection": "2024-05-01T12:00:00.5Z",
                                                             "products": ["x"], "error": null}}},
                    {"host_name": "b", "runner": {}},
                    {"host_name": "c", "runner": {"usage": {"error": "denied"}}}], "next_cursor": "more"})";
  expect_scenarios({
      {"only collecting agents; an error gives 3 after the table",
       {"usage", "list"},
       {{"GET", kListPath, {json_reply(200, agents)}}},
       {{"GET " + kListPath}},
       "HOST  COLLECTED               PRODUCTS  ERROR\n"
       "a     2024-05-01T12:00:00.5Z  x         -\n"
       "c     -                       -         denied\n"
       "hosts collecting: 2\n",
       "",
       3},
      {"JSON mode prints the kept array, also with 3",
       {"-o", "json", "usage", "list"},
       {{"GET", kListPath,
         {json_reply(200, R"({"items": [{"runner": {"usage": {"error": "x"}}}, {"runner": {"usage": null}}]})")}}},
       {{"GET " + kListPath}},
       "[\n  {\n    \"runner\": {\n      \"usage\": {\n        \"error\": \"x\"\n      }\n    }\n  }\n]\n",
       "",
       3},
      {"no items: header, count 0, status 0",
       {"usage", "list"},
       {{"GET", kListPath, {json_reply(200, "null")}}},
       {{"GET " + kListPath}},
       "HOST  COLLECTED  PRODUCTS  ERROR\nhosts collecting: 0\n"},
  });
}

TEST(UsageScenario, Show) {
  const char* const config =
      R"({"content": " {\"usage\": {\"object\": \"apps\", \"web\": {\"domains\": [\"example.com\"]}}} "})";
  expect_scenarios({
      {"two requests; the configuration's usage with the agent's health",
       {"usage", "show", "pc 1"},
       {{"GET", "/api/v1/agents/pc%201",
         {json_reply(200, R"({"id": "ag/1", "host_name": "pc-1",
                              "runner": {"usage": {"last_collection": "2024-05-01T12:00:00.5Z"}}})")}},
        {"GET", "/api/v1/agents/ag%2F1/config", {json_reply(200, config)}}},
       {{"GET /api/v1/agents/pc%201"}, {"GET /api/v1/agents/ag%2F1/config"}},
       "host:          pc-1\n"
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
      {"unparsable content collects nothing; no id gives an empty segment",
       {"usage", "show", "pc-2"},
       {{"GET", "/api/v1/agents/pc-2", {json_reply(200, R"({"host_name": "pc-2"})")}},
        {"GET", "/api/v1/agents//config", {json_reply(200, R"({"content": "{\"usage\": 1} x"})")}}},
       {{"GET /api/v1/agents/pc-2"}, {"GET /api/v1/agents//config"}},
       "pc-2 collects no usage\n"},
      {"JSON mode: the view, host null when absent",
       {"-o", "json", "usage", "show", "x"},
       {{"GET", "/api/v1/agents/x", {json_reply(200, R"({"id": "i"})")}},
        {"GET", "/api/v1/agents/i/config", {json_reply(200, R"({"content": 5})")}}},
       {{"GET /api/v1/agents/x"}, {"GET /api/v1/agents/i/config"}},
       "{\n  \"collects\": null,\n  \"health\": null,\n  \"host\": null\n}\n"},
      {"an unknown host: no second request",
       {"usage", "show", "x"},
       {{"GET", "/api/v1/agents/x", {json_reply(404, R"({"title": "Not Found"})")}}},
       {{"GET /api/v1/agents/x"}},
       "",
       "error: 404 Not Found\n",
       1},
  });
}

}  // namespace
}  // namespace wick
