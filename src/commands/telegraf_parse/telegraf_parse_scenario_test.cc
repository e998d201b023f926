// `telegraf-parse` end to end: the real binary downloads a test module from
// the scripted server and runs it in the sandbox.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <span>

#include <gtest/gtest.h>

#include "commands/testing/wasm_module_scenario.h"
#include "plugin/module_id.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Two line-protocol samples, the second of which does not parse.
const std::vector<ScenarioFile> kSamples = {
    {"p.toml", ""}, {"good.lp", "cpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n"}, {"bad.lp", "broken\n"}};
// The output for both samples together. Field `n` is 1.5 in the first metric and the integer 2i in
// the second, hence the conflict line. Tags are sorted, so `dc` stands before `host` although
// `host` is parsed first. The broken sample adds its block but no metric, so the count stays at 2.
const char* kSamplesText =
    "# good.lp\ncpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n"
    "# bad.lp\n# error: metric parse error: missing fields at line 1\n"
    "# telegraf 1.30.0: 2 metric(s); tags: dc,host; fields: n\n"
    "# type conflict: n is float,integer\n";

// Takes `files` by value, so the shared kSamples is copied and stays unchanged when a scenario
// adds cache entries to it.
std::vector<ScenarioFile> with(std::vector<ScenarioFile> files, const std::vector<ScenarioFile>& more) {
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

// Covers the path from arguments to output, and the order in which errors win. The slash in
// `1.30/rc1` is sent as `%2F`, so the version stays one segment of the target. The last output
// line shows the version the module reports, 1.30.0, even where 1.9.0 or `1.30/rc1` was asked for.
// `missing.toml` does not exist, yet the version lookup fails first. The row with `nope.json`
// lists no exchange, because the sample is read before the module is requested.
TEST(TelegrafParseScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "telegraf-parse with a version: download, run, text",
       .args = {"telegraf-parse", "--version", "1.30/rc1", "--parser", "json_v2", "--config", "p.toml", "logs/a.json",
                "./b.json"},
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

// Follows one pair of samples through text mode, JSON mode and the module cache. In the JSON row
// 1714564800000000000 nanoseconds is 2024-05-01T12:00:00Z, the same moment as `--time`, so both
// metrics show one time although the second has no timestamp. The summary is added as a member of
// the answer, and its place follows from the sorted keys.
TEST(TelegrafParseScenarios, ParsedSamplesAndExitStatus) {
  // The cached scenarios need the module's own bytes: their digest is the value sent in
  // `if-none-match`, and it names the `.wasm` file in the cache.
  const std::string lp = module_bytes("line_protocol_parser");
  // Serves the two rows that start without a cached module; the later rows get a 304 or have no
  // server at all.
  const Exchange download = {.target = "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
                             .reply = module_reply("line_protocol_parser")};
  // The last three rows start from a cached module. A backslash in the version becomes `%5C` in
  // the target but `_` in the cache file's name. The 304 brings no module, so the output there can
  // come only from the cached one. With no server, an intact cache costs one line on standard
  // error and the run still succeeds, while a cached module that does not match its digest ends it
  // with status 1.
  run_scenarios({
      {.name = "a sample with an error: every block, then exit 3",
       .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml", "--time",
                "2024-05-01T12:00:00Z", "good.lp", "bad.lp"},
       .files = kSamples,
       .env = {kCacheHere},
       .exchanges = {download},
       .out = kSamplesText,
       .status = 3,
       .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 1); }},
      {.name = "JSON mode: the answer as serialised with the summary, exit 3",
       .args = {"-o", "json", "telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml",
                "--time", "2024-05-01T12:00:00Z", "good.lp", "bad.lp"},
       .files = kSamples,
       .exchanges = {download},
       .out = R"({
  "abi": 1,
  "results": [
    {
      "error": null,
      "line_protocol": "cpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n",
      "metrics": [
        {
          "fields": {
            "n": 1.5
          },
          "name": "cpu",
          "tags": {
            "host": "a"
          },
          "time": "2024-05-01T12:00:00Z"
        },
        {
          "fields": {
            "n": 2
          },
          "name": "mem",
          "tags": {
            "dc": "x"
          },
          "time": "2024-05-01T12:00:00Z"
        }
      ],
      "sample": "good.lp",
      "warnings": []
    },
    {
      "error": "metric parse error: missing fields at line 1",
      "line_protocol": "",
      "metrics": [],
      "sample": "bad.lp",
      "warnings": []
    }
  ],
  "summary": {
    "errors": 1,
    "field_keys": [
      "n"
    ],
    "metrics": 2,
    "tag_keys": [
      "dc",
      "host"
    ],
    "type_conflicts": {
      "n": [
        "float",
        "integer"
      ]
    }
  },
  "telegraf_version": "1.30.0"
}
)",
       .status = 3},
      {.name = "a cached module: the quoted digest, a 304, no download; '\\' in the version as '_'",
       .args = {"telegraf-parse", "--version", "1.30\\rc1", "--parser", "influx", "--config", "p.toml", "good.lp"},
       .files = with(kSamples, cached_module("telegraf-1.30_rc1-parsers.sha256", lp)),
       .env = {kCacheHere},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1.30%5Crc1/wasm/parsers",
                      .headers = {{"if-none-match", "\"" + testing::module_digest(lp) + "\""}},
                      .reply = ScriptedReply{.status = 304}}},
       .out = "# good.lp\ncpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n"
              "# telegraf 1.30.0: 2 metric(s); tags: dc,host; fields: n\n# type conflict: n is float,integer\n",
       .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 1); }},
      {.name = "offline with an intact cache: one line on standard error, then the run",
       .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml", "good.lp"},
       .files = with(kSamples, cached_module("telegraf-1.30.0-parsers.sha256", lp)),
       .env = {kCacheHere, kNoServer},
       .out = "# good.lp\ncpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n"
              "# telegraf 1.30.0: 2 metric(s); tags: dc,host; fields: n\n# type conflict: n is float,integer\n",
       .err = "offline (tried 3 times over {seconds} s: GET "
              "https://127.0.0.1:99999/api/v1/catalog/telegraf/1.30.0/wasm/parsers: URL using bad/illegal format or "
              "missing URL); using the cached module\n"},
      {.name = "offline with a tampered cache: the error, the module neither run nor kept",
       .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml", "good.lp"},
       .files = with(kSamples, cached_module("telegraf-1.30.0-parsers.sha256", lp, "tampered")),
       .env = {kCacheHere, kNoServer},
       .err = "error: offline (tried 3 times over {seconds} s: GET "
              "https://127.0.0.1:99999/api/v1/catalog/telegraf/1.30.0/wasm/parsers: URL using bad/illegal format or "
              "missing URL); the cached module does not match its digest\n",
       .status = 1,
       .check_dir =
           [lp](const fs::path& dir) {
             // The name is built from the digest of the intact bytes, which is where the entry was
             // stored. Its absence shows that the mismatch removed the file and did not merely
             // refuse to run it.
             EXPECT_FALSE(fs::exists(dir / kWasm / (testing::module_digest(lp) + ".wasm")));
           }},
  });
}

// The temporaries of cache writers that were killed are removed by the
// next writer of their directory; those of a live process stay.
TEST(TelegrafParseScenarios, CacheTemporariesOfGoneWritersAreRemoved) {
  // A child that exits at once yields the id of a process that is gone. waitpid has to reap it
  // first, because a zombie still holds its id. The child leaves through _exit so that it does not
  // run the test program's exit handlers or flush its copied output buffers.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // A temporary's name holds the id of the process that wrote it: with id 4242 this is
  // `tmp4242-3`. The id is what tells a leftover from a file still being written.
  const std::string dead = "tmp" + std::to_string(gone) + "-3";
  // The test process outlives the scenario, so its own id stands for a writer that is still at
  // work.
  const std::string live = "tmp" + std::to_string(::getpid()) + "-9";
  // One run writes to both directories: the download goes to wasm/ and the compiled code to
  // wasm/compiled/. That is why a leftover is placed in each.
  run_scenarios({
      {.name = "a download and a compilation after killed ones",
       .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml", "--time",
                "2024-05-01T12:00:00Z", "good.lp", "bad.lp"},
       .files = with(kSamples, {{kWasm + dead, "partial download"},
                                {kWasm + live, "being written"},
                                {kWasm + std::string("compiled/") + dead, "partial code"}}),
       .env = {kCacheHere},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
                      .reply = module_reply("line_protocol_parser")}},
       .out = kSamplesText,
       .status = 3,
       .check_dir =
           [=](const fs::path& dir) {
             // Removed by the download, the next writer in wasm/.
             EXPECT_FALSE(fs::exists(dir / kWasm / dead));
             // Removed by the compilation, which writes in its own directory.
             EXPECT_FALSE(fs::exists(dir / kWasm / "compiled" / dead));
             // Lies beside the dead writer's file in wasm/, so a cleanup that went by the `tmp`
             // prefix alone would fail here.
             EXPECT_TRUE(fs::exists(dir / kWasm / live));
           }},
  });
}

// A file where the cache's own directory belongs (wasm/, wasm/compiled/)
// holds nothing the cache can use, like a bad entry inside: it is put
// aside and the run goes on.
TEST(TelegrafParseScenarios, FilesWhereTheCacheDirectoriesBelongAreRecovered) {
  // The two paths are nested, so they block different amounts: a file at wasm/compiled leaves
  // wasm/ usable for the download, while a file at wasm leaves no place for either the module or
  // its compiled code. Both rows expect the full normal output, status 3 for the broken sample
  // included, and an intact cache afterwards.
  std::vector<Scenario> rows;
  for (const char* in_the_way : {"cache/wickctl/wasm/compiled", "cache/wickctl/wasm"}) {
    // The std::string is needed because a literal and a `const char*` cannot be joined with `+`.
    rows.push_back({.name = std::string("a file at ") + in_the_way,
                    .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml",
                             "--time", "2024-05-01T12:00:00Z", "good.lp", "bad.lp"},
                    .files = with(kSamples, {{in_the_way, "not a directory"}}),
                    .env = {kCacheHere},
                    .exchanges = {{.target = "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
                                   .reply = module_reply("line_protocol_parser")}},
                    .out = kSamplesText,
                    .status = 3,
                    .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 1); }});
  }
  run_scenarios(rows);
}

// Modules and answers that fail: the host's error, exit 1, nothing on
// standard output, and a download cache that holds only what it should.
TEST(TelegrafParseScenarios, BadModulesAndAnswers) {
  // Held as bytes because the last row serves this module with its final byte cut off.
  const std::string loop = module_bytes("loop");
  // The rows ask for the same version and component, so the target is fixed and just the served
  // module differs. The truncated row spells out its own exchange because its body is no complete
  // module.
  const auto telegraf = [](const char* module) {
    return Exchange{.target = "/api/v1/catalog/telegraf/1/wasm/parsers", .reply = module_reply(module)};
  };
  // One sample that parses, so status 1 comes from the module and cannot be mixed up with the 3 of
  // a failed sample.
  const std::vector<std::string> args = {"telegraf-parse", "--version", "1",      "--parser",
                                         "influx",         "--config",  "p.toml", "good.lp"};
  // The count given to expect_cache_intact follows how far the module got. The trapping and the
  // looping module both compile before they fail, so their rows expect 1. The truncated one is
  // refused by the compiler, as a function body runs past the end of the bytes, so its row expects
  // 0. The trap's message also carries what the module wrote to its standard error. The looping
  // row takes about five seconds, since it waits for the time limit.
  run_scenarios({
      {.name = "a trap",
       .args = args,
       .files = kSamples,
       .env = {kCacheHere},
       .exchanges = {telegraf("trap")},
       .err = "error: the module trapped: RuntimeError: unreachable executed; stderr: partial output\n\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 1); }},
      {.name = "an endless loop ends at the time limit",
       .args = args,
       .files = kSamples,
       .env = {kCacheHere},
       .exchanges = {telegraf("loop")},
       .err = "error: the module ran longer than 5s\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 1); }},
      {.name = "a truncated download fails to compile and leaves no compiled file",
       .args = args,
       .files = kSamples,
       .env = {kCacheHere},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1/wasm/parsers",
                      .reply = ScriptedReply{.status = 200, .body = loop.substr(0, loop.size() - 1)}}},
       .err = "error: compiling the module: CompileError: at offset 48: function body length too big\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 0); }},
  });
}

}  // namespace
}  // namespace wick
