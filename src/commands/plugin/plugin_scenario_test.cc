// `telegraf-parse` and `vector-vrl` end to end: the real binary downloads a
// test module from the scripted server and runs it in the sandbox.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

std::string module_bytes(const char* name) {
  const std::vector<std::uint8_t> bytes = testing::fixture_module(name);
  return {bytes.begin(), bytes.end()};
}

ScriptedReply module_reply(const char* name) { return ScriptedReply{.status = 200, .body = module_bytes(name)}; }

const char* kVrlAnswer =
    R"({"abi":1,"vector_version":"0.39.0","vrl_version":"0.19.0","compiled":true,"diagnostics":[],)"
    R"("diagnostics_text":"","results":[{"event":{"a":1},"output":{"b":2,"a":"x"},"dropped":false},)"
    R"({"event":{},"dropped":true,"output":{"c":1}}]})";

TEST(TelegrafParseScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "telegraf-parse with a version: download, run, text",
       .args = {"telegraf-parse", "--version", "1.30/rc1", "--parser", "json_v2", "--config", "p.toml",
                "logs/a.json", "./b.json"},
       .files = {{"p.toml", "x = 1\n"}, {"logs/a.json", "{}"}, {"b.json", "[]"}},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1.30%2Frc1/wasm/parsers",
                      .headers = {{"if-none-match", std::nullopt}},
                      .reply = module_reply("telegraf_parser")}},
       .out = "# a.json\n# b.json\n# telegraf 1.30.0: 2 metric(s); tags: parser; fields: clock\n"},
      {.name = "parquet takes its own component; version from the agents",
       .args = {"telegraf-parse", "--parser", "parquet", "--config", "p.toml", "a.bin"},
       .files = {{"p.toml", ""}, {"a.bin", "\x01\x02"}},
       .exchanges = {{.target = "/api/v1/agents/summary?kind=telegraf&group_by=version",
                      .reply = json_reply(200, R"({"groups":[{"key":{"version":"1.9.0"},"count":1}]})")},
                     {.target = "/api/v1/catalog/telegraf/1.9.0/wasm/parsers-parquet",
                      .reply = module_reply("telegraf_parser")}},
       .out = "# a.bin\n# telegraf 1.30.0: 1 metric(s); tags: parser; fields: clock\n"},
      {.name = "no agents: the lookup's error before any file is read",
       .args = {"telegraf-parse", "--parser", "json", "--config", "missing.toml", "a.json"},
       .exchanges = {{.target = "/api/v1/agents/summary?kind=telegraf&group_by=version",
                      .reply = json_reply(200, R"({"groups":[]})")}},
       .err = "error: no telegraf agents to take the version from; give --version\n",
       .status = 1},
      {.name = "an unreadable sample before any download",
       .args = {"telegraf-parse", "--version", "1", "--parser", "json", "--config", "p.toml", "nope.json"},
       .files = {{"p.toml", ""}},
       .err = "error: {dir}/nope.json: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "a module answer without results is the plug-in's error",
       .args = {"telegraf-parse", "--version", "1", "--parser", "no-results", "--config", "p.toml", "a.json"},
       .files = {{"p.toml", ""}, {"a.json", ""}},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1/wasm/parsers", .reply = module_reply("telegraf_parser")}},
       .err = "error: invalid module response: no results\n",
       .status = 1},
      {.name = "not WebAssembly: the host's error, nothing on stdout",
       .args = {"telegraf-parse", "--version", "1", "--parser", "json", "--config", "p.toml", "a.json"},
       .files = {{"p.toml", ""}, {"a.json", ""}},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1/wasm/parsers",
                      .reply = ScriptedReply{.status = 200, .body = "not a module"}}},
       .err = "error: compiling the module: CompileError: wasm validation error: at offset 4: failed to match magic "
              "number\n",
       .status = 1},
  });
}

TEST(VectorVrlScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "vector-vrl: events and tables read, then the run",
       .args = {"vector-vrl", "--version", "0.39.0", "--program", "p.vrl", "--table", "geo=g.csv", "ev.json"},
       .files = {{"p.vrl", kVrlAnswer}, {"g.csv", "ip,city\n1,B\n"}, {"ev.json", "{\"a\":1}\n{}\n"}},
       .exchanges = {{.target = "/api/v1/catalog/vector/0.39.0/wasm/vrl", .reply = module_reply("vrl_answer")}},
       .out = "{\"a\":\"x\",\"b\":2}\n# dropped (abort)\n# vector 0.39.0 (vrl 0.19.0): 2 event(s), 0 error(s)\n"},
      {.name = "a bad event file before a bad table, both before the download",
       .args = {"vector-vrl", "--version", "1", "--program", "p.vrl", "--table", "geo", "ev.json"},
       .files = {{"p.vrl", ""}, {"ev.json", "{}\n\nnope\n"}},
       .err = "error: {dir}/ev.json:3: parse error at line 1, column 2: syntax error while parsing value - invalid "
              "literal; last read: 'no'\n",
       .status = 1},
      {.name = "a table value without '='",
       .args = {"vector-vrl", "--version", "1", "--program", "p.vrl", "--table", "geo", "ev.json"},
       .files = {{"p.vrl", ""}, {"ev.json", ""}},
       .err = "error: --table geo: expected NAME=FILE\n",
       .status = 1},
      {.name = "a table that is no table",
       .args = {"vector-vrl", "--version", "1", "--program", "p.vrl", "--table", "t=t.json", "ev.json"},
       .files = {{"p.vrl", ""}, {"ev.json", ""}, {"t.json", "[1]"}},
       .err = "error: --table t=t.json: a JSON table is an array of objects\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
