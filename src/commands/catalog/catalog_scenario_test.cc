// `wickctl catalog` end to end against the scripted server.
#include <filesystem>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"

namespace wick {
namespace {

// The target of the request that comes first whenever no --version is given.
const char* const kBundles = "/api/v1/catalog/bundles";
// What a search without hits prints: the header line alone. It also shows the column widths when
// no cell is wider than its header.
const char* const kSearchHeader = "SECTION  PLUGIN  SINCE  DEPRECATED  DESCRIPTION\n";

// The exchange that answers the bundle list with status 200 and `body`, which need not be a
// well-formed list.
Exchange bundles(const char* body) { return {.target = kBundles, .reply = json_reply(200, body)}; }

// The catalog only reads: no file appears in the working directory or in
// HOME (where the cache would be).
void expect_no_file_written(const std::filesystem::path& dir) {
  // HOME is taken to be the "home" directory beside the working directory.
  for (const std::filesystem::path& root : {dir, dir.parent_path() / "home"}) {
    // A root that was not created holds no files, and the iterator would throw on a missing
    // directory.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      // Directories are allowed; a regular file at any depth fails the check.
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
  }
}

// Follows a search from the choice of the bundle to the plug-in request. The exchanges listed for
// a scenario show which requests it makes: two when the version is looked up, one when it is
// given, and just the bundle list when the lookup fails.
TEST(CatalogScenario, SearchChoosesTheHighestBundleOfTheKind) {
  // Of the telegraf entries, 1.9.0, 1.10.0-rc.1, 1.10.0 and nightly count, and 1.10.0 wins: a
  // release beats its pre-release, and versions beat other texts. "Telegraf" with 9.0.0 would win
  // if kinds were matched without regard to case. The number 3, the missing version and the bare
  // string must be skipped without an error. The cursor leads to no second request for the list.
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
  // The query and the path are encoded by different rules: a space in the query turns into "+",
  // while in a version it turns into "%20". A version of ".." goes out as "%2E%2E", so it stays
  // one segment. The failing lists are told apart: no items, or an empty version, means there is
  // no bundle for the kind, whereas items that are not an array, or a reply that is not an object,
  // are reported as a bad reply.
  run_scenarios({
      {.name = "the highest telegraf version; q form-encoded",
       .args = {"catalog", "search", "disk io"},
       .exchanges = {bundles(list),
                     {.target = "/api/v1/catalog/telegraf/1.10.0/plugins?q=disk+io",
                      .reply = json_reply(
                          200, R"({"items": [{"section": "inputs", "plugin": "diskio", "deprecated": false}]})")}},
       .out = "SECTION  PLUGIN  SINCE  DEPRECATED  DESCRIPTION\n"
              "inputs   diskio  -      no          -\n",
       .check_dir = expect_no_file_written},
      {.name = "another kind; an empty query still sends q=",
       .args = {"catalog", "search", "", "--kind", "vector"},
       .exchanges = {bundles(list),
                     {.target = "/api/v1/catalog/vector/2.0.0/plugins?q=", .reply = json_reply(200, "{}")}},
       .out = kSearchHeader},
      {.name = "with --version no bundle list; the version encoded as a segment",
       .args = {"catalog", "search", "a&b", "--version", "1.0 +x/y"},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1.0%20%2Bx%2Fy/plugins?q=a%26b",
                      .reply = json_reply(200, R"({"items": []})")}},
       .out = kSearchHeader},
      {.name = "a dot version is written so that it cannot climb",
       .args = {"-o", "json", "catalog", "search", "x", "--version", ".."},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/%2E%2E/plugins?q=x",
                      .reply = json_reply(200, R"({"q": 1})")}},
       .out = "{\n  \"q\": 1\n}\n"},
      {.name = "no bundle of the kind",
       .args = {"catalog", "search", "cpu", "--kind", "logstash"},
       .exchanges = {bundles(list)},
       .err = "error: no catalog bundle for logstash\n",
       .status = 1},
      {.name = "a bundle list without items",
       .args = {"catalog", "search", "cpu"},
       .exchanges = {bundles("{}")},
       .err = "error: no catalog bundle for telegraf\n",
       .status = 1},
      {.name = "a bundle list whose items cannot be read is not one without bundles",
       .args = {"catalog", "search", "cpu"},
       .exchanges = {bundles(R"({"items": {"agent_kind": "telegraf", "version": "1.0.0"}})")},
       .err = "error: the reply to GET /api/v1/catalog/bundles has items that are not a JSON array\n",
       .status = 1},
      {.name = "an empty version is none: no path with an empty segment",
       .args = {"catalog", "search", "cpu"},
       .exchanges = {bundles(R"({"items": [{"agent_kind": "telegraf", "version": ""}]})")},
       .err = "error: no catalog bundle for telegraf\n",
       .status = 1},
      {.name = "a bundle list that is no object",
       .args = {"catalog", "search", "cpu"},
       .exchanges = {bundles("[1, 2]")},
       .err = "error: the reply to GET /api/v1/catalog/bundles is not a JSON object\n",
       .status = 1},
      {.name = "only non-versions: byte order",
       .args = {"catalog", "search", "cpu", "--kind", "elastic-agent"},
       .exchanges = {bundles(R"({"items": [{"agent_kind": "elastic-agent", "version": "latest"},
                              {"agent_kind": "elastic-agent", "version": "nightly"}]})"),
                     {.target = "/api/v1/catalog/elastic-agent/nightly/plugins?q=cpu", .reply = json_reply(200, "{}")}},
       .out = kSearchHeader},
  });
}

// Covers how SECTION.PLUGIN is split, which version is shown and where a failure stops the
// command. The scenario without a dot lists no exchanges, which holds the check to its place
// before the bundle lookup.
TEST(CatalogScenario, Show) {
  // The plug-in name contains a dot itself, so splitting at the last dot would ask for another
  // path.
  const char* const plugin = R"({"section": "inputs", "plugin": "cpu.extra", "description": "CPU"})";
  // For "./x" the section is empty and the name is "/x", hence the path "plugins//%2Fx": the empty
  // segment stays and the slash in the name is encoded. A 404 reply ends with status 1 and an
  // error line made of the code and the reply's title.
  run_scenarios({
      {.name = "split at the first dot; the version used is shown",
       .args = {"catalog", "show", "telegraf", "inputs.cpu.extra"},
       .exchanges = {bundles(R"({"items": [{"agent_kind": "telegraf", "version": "1.30.0"}]})"),
                     {.target = "/api/v1/catalog/telegraf/1.30.0/plugins/inputs/cpu.extra",
                      .reply = json_reply(200, plugin)}},
       .out = "plugin:      inputs.cpu.extra (telegraf 1.30.0)\n"
              "description: CPU\n"
              "since:       -\n"
              "deprecated:  -\n",
       .check_dir = expect_no_file_written},
      {.name = "JSON mode: the reply unchanged; empty parts are not refused",
       .args = {"-o", "json", "catalog", "show", "vector", "./x", "--version", "0.38.0"},
       .exchanges = {{.target = "/api/v1/catalog/vector/0.38.0/plugins//%2Fx",
                      .reply = json_reply(200, R"({"a": 1})")}},
       .out = "{\n  \"a\": 1\n}\n"},
      {.name = "no dot: refused before any request, even before the bundle list",
       .args = {"catalog", "show", "telegraf", "cpu"},
       .err = "error: expected SECTION.PLUGIN, e.g. inputs.cpu\n",
       .status = 1},
      {.name = "an unknown plug-in is the server's error",
       .args = {"catalog", "show", "telegraf", "inputs.none", "--version", "1"},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1/plugins/inputs/none",
                      .reply = json_reply(404, R"({"title": "Not Found"})")}},
       .err = "error: 404 Not Found\n",
       .status = 1},
  });
}

// These command lines fail in the grammar, before a CatalogCommand is read. They pin which
// arguments are required and that the kinds are a closed, case-sensitive list, for the positional
// of `show` as well as the option of `search`.
TEST(CatalogScenario, GrammarErrors) {
  // With both positionals missing, the message names them in the order they were declared, KIND
  // before PLUGIN. "cpu" is refused as a KIND even though PLUGIN is missing too.
  expect_parser_refusals({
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
