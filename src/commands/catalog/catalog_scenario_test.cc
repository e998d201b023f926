// `wickctl catalog` end to end against the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/server_scenario.h"

namespace wick {
namespace {

const char* const kBundles = "/api/v1/catalog/bundles";
const char* const kSearchHeader = "SECTION  PLUGIN  SINCE  DEPRECATED  DESCRIPTION\n";

ScriptedRoute bundles(const char* body) { return {"GET", kBundles, {json_reply(200, body)}}; }

TEST(CatalogScenario, SearchChoosesTheHighestBundleOfTheKind) {
  const char* const list = R"({"items": [
      {"agent_kind": "telegraf", "version": "1.9.0"},
      {"agent_kind": "telegraf", "version": "1.10.0-rc.1"},
      {"agent_kind": "telegraf", "version": "1.10.0"},
      {"agent_kind": "telegraf", "version": "nightly"},
      {"agent_kind": "Telegraf", "version": "9.0.0"},
      {"agent_kind": "vector", "version": "2.0.0"},
      {"agent_kind": "telegraf", "version": 3},
      {"agent_kind": "telegraf"},
      "not a bundle"], "next_cursor": "more"})";
  expect_scenarios({
      {"the highest telegraf version; q form-encoded",
       {"catalog", "search", "disk io"},
       {bundles(list),
        {"GET", "/api/v1/catalog/telegraf/1.10.0/plugins?q=disk+io",
         {json_reply(200, R"({"items": [{"section": "inputs", "plugin": "diskio", "deprecated": false}]})")}}},
       {{"GET /api/v1/catalog/bundles"}, {"GET /api/v1/catalog/telegraf/1.10.0/plugins?q=disk+io"}},
       "SECTION  PLUGIN  SINCE  DEPRECATED  DESCRIPTION\n"
       "inputs   diskio  -      no          -\n"},
      {"another kind; an empty query still sends q=",
       {"catalog", "search", "", "--kind", "vector"},
       {bundles(list), {"GET", "/api/v1/catalog/vector/2.0.0/plugins?q=", {json_reply(200, "{}")}}},
       {{"GET /api/v1/catalog/bundles"}, {"GET /api/v1/catalog/vector/2.0.0/plugins?q="}},
       kSearchHeader},
      {"with --version no bundle list; the version encoded as a segment",
       {"catalog", "search", "a&b", "--version", "1.0 +x/y"},
       {{"GET", "/api/v1/catalog/telegraf/1.0%20%2Bx%2Fy/plugins?q=a%26b", {json_reply(200, R"({"items": 1})")}}},
       {{"GET /api/v1/catalog/telegraf/1.0%20%2Bx%2Fy/plugins?q=a%26b"}},
       kSearchHeader},
      {"a dot version is written so that it cannot climb",
       {"-o", "json", "catalog", "search", "x", "--version", ".."},
       {{"GET", "/api/v1/catalog/telegraf/%2E%2E/plugins?q=x", {json_reply(200, R"({"q": 1})")}}},
       {{"GET /api/v1/catalog/telegraf/%2E%2E/plugins?q=x"}},
       "{\n  \"q\": 1\n}\n"},
      {"no bundle of the kind",
       {"catalog", "search", "cpu", "--kind", "logstash"},
       {bundles(list)},
       {{"GET /api/v1/catalog/bundles"}},
       "",
       "error: no catalog bundle for logstash\n",
       1},
      {"a bundle list without items",
       {"catalog", "search", "cpu"},
       {bundles(R"({"items": {"agent_kind": "telegraf", "version": "1.0.0"}})")},
       {{"GET /api/v1/catalog/bundles"}},
       "",
       "error: no catalog bundle for telegraf\n",
       1},
      {"a bundle list that is no object",
       {"catalog", "search", "cpu"},
       {bundles("[1, 2]")},
       {{"GET /api/v1/catalog/bundles"}},
       "",
       "error: no catalog bundle for telegraf\n",
       1},
      {"only non-versions: byte order",
       {"catalog", "search", "cpu", "--kind", "elastic-agent"},
       {bundles(R"({"items": [{"agent_kind": "elastic-agent", "version": "latest"},
                              {"agent_kind": "elastic-agent", "version": "nightly"}]})"),
        {"GET", "/api/v1/catalog/elastic-agent/nightly/plugins?q=cpu", {json_reply(200, "{}")}}},
       {{"GET /api/v1/catalog/bundles"}, {"GET /api/v1/catalog/elastic-agent/nightly/plugins?q=cpu"}},
       kSearchHeader},
  });
}

TEST(CatalogScenario, Show) {
  const char* const plugin = R"({"section": "inputs", "plugin": "cpu.extra", "description": "CPU"})";
  expect_scenarios({
      {"split at the first dot; the version used is shown",
       {"catalog", "show", "telegraf", "inputs.cpu.extra"},
       {bundles(R"({"items": [{"agent_kind": "telegraf", "version": "1.30.0"}]})"),
        {"GET", "/api/v1/catalog/telegraf/1.30.0/plugins/inputs/cpu.extra", {json_reply(200, plugin)}}},
       {{"GET /api/v1/catalog/bundles"}, {"GET /api/v1/catalog/telegraf/1.30.0/plugins/inputs/cpu.extra"}},
       "plugin:      inputs.cpu.extra (telegraf 1.30.0)\n"
       "description: CPU\n"
       "since:       -\n"
       "deprecated:  -\n"},
      {"JSON mode: the reply unchanged; empty parts are not refused",
       {"-o", "json", "catalog", "show", "vector", "./x", "--version", "0.38.0"},
       {{"GET", "/api/v1/catalog/vector/0.38.0/plugins//%2Fx", {json_reply(200, R"({"a": 1})")}}},
       {{"GET /api/v1/catalog/vector/0.38.0/plugins//%2Fx"}},
       "{\n  \"a\": 1\n}\n"},
      {"no dot: refused before any request, even before the bundle list",
       {"catalog", "show", "telegraf", "cpu"},
       {},
       {},
       "",
       "error: expected SECTION.PLUGIN, e.g. inputs.cpu\n",
       1},
      {"an unknown plug-in is the server's error",
       {"catalog", "show", "telegraf", "inputs.none", "--version", "1"},
       {{"GET", "/api/v1/catalog/telegraf/1/plugins/inputs/none", {json_reply(404, R"({"title": "Not Found"})")}}},
       {{"GET /api/v1/catalog/telegraf/1/plugins/inputs/none"}},
       "",
       "error: 404 Not Found\n",
       1},
  });
}

TEST(CatalogScenario, GrammarErrors) {
  expect_scenarios({
      parser_refusal("missing QUERY", {"catalog", "search"},
                     "error: the following required arguments were not provided:\n  <QUERY>\n"),
      parser_refusal("missing PLUGIN", {"catalog", "show", "telegraf"},
                     "error: the following required arguments were not provided:\n  <PLUGIN>\n"),
      parser_refusal("missing KIND and PLUGIN", {"catalog", "show"},
                     "error: the following required arguments were not provided:\n  <KIND>\n  <PLUGIN>\n"),
      parser_refusal("a KIND outside the five names", {"catalog", "show", "cpu"},
                     "error: invalid value 'cpu' for '<KIND>'\n"
                     "  [possible values: telegraf, elastic-agent, glimmerwick-agent, vector, logstash]\n"),
      parser_refusal("kind names are case-sensitive", {"catalog", "search", "x", "--kind", "Telegraf"},
                     "error: invalid value 'Telegraf' for '--kind <KIND>'\n"),
      parser_refusal("--kind belongs to search only", {"catalog", "show", "telegraf", "inputs.cpu", "--kind", "vector"},
                     "error: unexpected argument '--kind' found\n"),
  });
}

}  // namespace
}  // namespace wick
