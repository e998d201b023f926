// `telegraf-parse` and `vector-vrl` end to end: the real binary downloads a
// test module from the scripted server and runs it in the sandbox.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <span>

#include "api/testing/scenario.h"
#include "core/testing/temp_dir.h"
#include "plugin/module_id.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

// Scripted replies and scenario files hold strings, so the fixture's bytes are copied into one by
// range, which keeps NULs.
std::string module_bytes(const char* name) {
  const std::vector<std::uint8_t> bytes = testing::fixture_module(name);
  return {bytes.begin(), bytes.end()};
}

ScriptedReply module_reply(const char* name) { return ScriptedReply{.status = 200, .body = module_bytes(name)}; }

namespace fs = std::filesystem;

// The scenarios keep their cache below the working directory.
const std::pair<std::string, std::optional<std::string>> kCacheHere = {"XDG_CACHE_HOME", "{dir}/cache"};
// Relative to the scenario's directory, and where the cache lands once kCacheHere sets
// XDG_CACHE_HOME to {dir}/cache. The final slash matters, because file names are appended
// directly.
const char* kWasm = "cache/wickctl/wasm/";
// A server address the transport refuses before sending anything.
const std::pair<std::string, std::optional<std::string>> kNoServer = {"WICKCTL_SERVER", "https://127.0.0.1:99999"};

// A download cache holding `bytes` as the module of `digest_file`.
std::vector<ScenarioFile> cached_module(const std::string& digest_file, const std::string& bytes,
                                        const std::string& stored = "") {
  // The digest is taken from `bytes` even when `stored` is given, which then plants a file whose
  // content does not match its own name.
  const std::string digest = testing::module_digest(bytes);
  // An empty `stored` means the intact bytes. The second file leads from a version to its module:
  // its name carries the version, and it holds the digest and a newline.
  return {{kWasm + digest + ".wasm", stored.empty() ? bytes : stored},
          {kWasm + digest_file, digest + "\n"}};
}

// Every module file holds the bytes its name gives the digest of, every
// digest file names a module file, nothing else lies beside them, and
// `compiled` holds `compiled_files` files besides its key.
void expect_cache_intact(const fs::path& dir, std::size_t compiled_files) {
  // Fits scenarios run with kCacheHere, since the cache is looked for below the scenario's
  // directory. The first loop checks names against contents; `compiled` is left out there and
  // counted on its own.
  const fs::path wasm = dir / kWasm;
  for (const auto& entry : fs::directory_iterator(wasm)) {
    const fs::path& path = entry.path();
    if (path.filename() == "compiled") {
      EXPECT_TRUE(entry.is_directory());
    } else if (path.extension() == ".wasm") {
      EXPECT_EQ(testing::module_digest(read_test_file(path)) + ".wasm", path.filename().string()) << path;
    } else if (path.extension() == ".sha256") {
      std::string digest = read_test_file(path);
      // The newline after the digest has to go before ".wasm" is appended.
      if (!digest.empty() && digest.back() == '\n') digest.pop_back();
      EXPECT_TRUE(fs::is_regular_file(wasm / (digest + ".wasm"))) << path;
    } else {
      // A temporary that a writer left behind would end up here.
      ADD_FAILURE() << "unexpected file in the download cache: " << path;
    }
  }
  // ASSERT and not EXPECT, because the iterator below throws on a missing directory.
  ASSERT_TRUE(fs::is_directory(wasm / "compiled"));
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(wasm / "compiled")) {
    if (entry.path().filename() != "key") ++files;
  }
  EXPECT_EQ(files, compiled_files);
}

// Two line-protocol samples, the second of which does not parse.
const std::vector<ScenarioFile> kSamples = {
    {"p.toml", ""},
    {"good.lp", "cpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n"},
    {"bad.lp", "broken\n"}};
// In good.lp, n is 1.5 in one line and 2i in the other, which gives the float,integer conflict.
// bad.lp adds a block with an error and no metric, so the count stays at 2. Tags are listed
// sorted, dc before host, although host comes first in the file.
const char* kSamplesText =
    "# good.lp\ncpu,host=a n=1.5 1714564800000000000\nmem,dc=x n=2i\n"
    "# bad.lp\n# error: metric parse error: missing fields at line 1\n"
    "# telegraf 1.30.0: 2 metric(s); tags: dc,host; fields: n\n"
    "# type conflict: n is float,integer\n";

// Takes `files` by value, so the shared kSamples stays unchanged.
std::vector<ScenarioFile> with(std::vector<ScenarioFile> files, const std::vector<ScenarioFile>& more) {
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

// Used as the text of the VRL program: the vrl_answer module hands its program back as its answer.
// The second result is dropped yet has an output, so it also checks that the dropped line wins.
const char* kVrlAnswer =
    R"({"abi":1,"vector_version":"0.39.0","vrl_version":"0.19.0","compiled":true,"diagnostics":[],)"
    R"("diagnostics_text":"","results":[{"event":{"a":1},"output":{"b":2,"a":"x"},"dropped":false},)"
    R"({"event":{},"dropped":true,"output":{"c":1}}]})";

// The cases follow the order of work: version lookup, local files, download, run. One that fails
// early lists no later exchange, so missing.toml goes unmentioned when no agents are found, and an
// unreadable sample costs no request.
TEST(TelegrafParseScenarios, ThroughTheBinary) {
  // The slash in 1.30/rc1 is sent as %2F to stay within one path segment. Headings keep just the
  // file name, so logs/a.json shows as a.json. The 1.30.0 in the summary line comes from the
  // module's answer, not from --version or from the agents' 1.9.0.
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

// One parser module covers partial failure, JSON output and the ways through the cache: fresh
// download, revalidation, offline use and a changed file.
TEST(TelegrafParseScenarios, ParsedSamplesAndExitStatus) {
  // Needed as bytes to name the cache files and to compute the digest the request must send.
  const std::string lp = module_bytes("line_protocol_parser");
  const Exchange download = {.target = "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
                             .reply = module_reply("line_protocol_parser")};
  // The timestamp 1714564800000000000 is in nanoseconds and equals 2024-05-01T12:00:00Z, the value
  // of --time; mem has no timestamp, so its time comes from that option. With a cached module the
  // request sends the quoted digest, and a 304 lets the cached file run. A backslash in the
  // version becomes %5C in the URL and "_" in the file name. Offline, the cached bytes are checked
  // against the digest: a match runs with a notice, a mismatch fails and the file is removed.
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
       .err = "offline (GET https://127.0.0.1:99999/api/v1/catalog/telegraf/1.30.0/wasm/parsers: URL using bad/illegal format or missing URL); using the cached module\n"},
      {.name = "offline with a tampered cache: the error, the module neither run nor kept",
       .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml", "good.lp"},
       .files = with(kSamples, cached_module("telegraf-1.30.0-parsers.sha256", lp, "tampered")),
       .env = {kCacheHere, kNoServer},
       .err = "error: offline (GET https://127.0.0.1:99999/api/v1/catalog/telegraf/1.30.0/wasm/parsers: URL using bad/illegal format or missing URL); the cached module does not match its digest\n",
       .status = 1,
       .check_dir = [lp](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / kWasm / (testing::module_digest(lp) + ".wasm"))); }},
  });
}

// Modules and answers that fail: the host's error, exit 1, nothing on
// standard output, and a download cache that holds only what it should.
// The temporaries of cache writers that were killed are removed by the
// next writer of their directory; those of a live process stay.
TEST(PluginScenarios, CacheTemporariesOfGoneWritersAreRemoved) {
  // The child exits at once and is reaped by the waitpid below, so its pid no longer belongs to a
  // process; unreaped, it would linger as a zombie and could still look alive.
  const pid_t gone = ::fork();
  // _exit leaves without running the exit handlers or flushing the stdio buffers inherited from
  // the test.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The pid within the name ties a temporary to its writer.
  const std::string dead = "tmp" + std::to_string(gone) + "-3";
  // This process outlives the run, so the file under its pid has to stay.
  const std::string live = "tmp" + std::to_string(::getpid()) + "-9";
  // The dead name is planted both among the modules and in `compiled`. The download writes to the
  // first directory and the compilation to the second, so both clean-ups are exercised.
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
             // expect_cache_intact cannot serve here, because it would report the live temporary
             // as an unexpected file.
             EXPECT_FALSE(fs::exists(dir / kWasm / dead));
             EXPECT_FALSE(fs::exists(dir / kWasm / "compiled" / dead));
             EXPECT_TRUE(fs::exists(dir / kWasm / live));
           }},
  });
}

// The number of compiled files tells failures before and after compilation apart: a trap, a
// time-out and a bad answer leave one, a module that does not compile leaves none.
TEST(PluginScenarios, BadModulesAndAnswers) {
  // Served whole for the time limit and one byte short for the truncated download.
  const std::string loop = module_bytes("loop");
  const auto telegraf = [](const char* module) {
    return Exchange{.target = "/api/v1/catalog/telegraf/1/wasm/parsers", .reply = module_reply(module)};
  };
  const std::vector<std::string> args = {"telegraf-parse", "--version", "1", "--parser", "influx", "--config",
                                         "p.toml", "good.lp"};
  // The truncated module still passes expect_cache_intact: its file is named after the digest of
  // the bytes received, so the cache is consistent although the module cannot be compiled. After a
  // trap, what the module wrote to standard error is added to the message. The endless loop runs
  // until the 5 s limit, so that case takes at least as long. In the garbage case the program text
  // comes back as the answer and is not JSON.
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
      {.name = "a garbage answer",
       .args = {"vector-vrl", "--version", "1", "--program", "p.vrl", "ev.json"},
       .files = {{"p.vrl", "<html>garbage</html>"}, {"ev.json", "{}"}},
       .env = {kCacheHere},
       .exchanges = {{.target = "/api/v1/catalog/vector/1/wasm/vrl", .reply = module_reply("vrl_answer")}},
       .err = "error: invalid module response: expected value at line 1 column 1\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { expect_cache_intact(dir, 1); }},
  });
}

// Exit 3 stands for a failed event or a program that does not compile; an event dropped by abort
// leaves the status at 0.
TEST(VectorVrlScenarios, ProgramResultsAndExitStatus) {
  const Exchange download = {.target = "/api/v1/catalog/vector/0.39.0/wasm/vrl", .reply = module_reply("vrl_remap")};
  // p.vrl turns info into INFO and adds seen; debug becomes DEBUG and aborts, which drops the
  // event. The level 3 in bad.json is no string, so upcase! fails.
  const std::vector<ScenarioFile> files = {
      {"p.vrl", ".level = upcase!(.level)\nif .level == \"DEBUG\" { abort }\n.seen = \"yes\"\n"},
      {"ok.jsonl", "{\"level\":\"info\"}\n{\"level\":\"debug\"}\n"},
      {"bad.json", "[{\"level\":3}]"},
      {"broken.vrl", ".a = \n"}};
  // Two events from ok.jsonl and one from bad.json give 3 event(s) and 1 error(s). With broken.vrl
  // no event is run, so both counts are 0 and the diagnostics alone explain the exit status. In
  // JSON mode the failed event has a null output beside its error.
  run_scenarios({
      {.name = "a dropped event does not count as failed",
       .args = {"vector-vrl", "--version", "0.39.0", "--program", "p.vrl", "ok.jsonl"},
       .files = files,
       .exchanges = {download},
       .out = "{\"level\":\"INFO\",\"seen\":\"yes\"}\n# dropped (abort)\n"
              "# vector 0.39.0 (vrl 0.19.0): 2 event(s), 0 error(s)\n"},
      {.name = "a failed event: exit 3",
       .args = {"vector-vrl", "--version", "0.39.0", "--program", "p.vrl", "ok.jsonl", "bad.json"},
       .files = files,
       .exchanges = {download},
       .out = "{\"level\":\"INFO\",\"seen\":\"yes\"}\n# dropped (abort)\n"
              "# error: function call error for \"upcase\": expected string, got integer\n"
              "# vector 0.39.0 (vrl 0.19.0): 3 event(s), 1 error(s)\n",
       .status = 3},
      {.name = "a program that does not compile: its diagnostics, exit 3",
       .args = {"vector-vrl", "--version", "0.39.0", "--program", "broken.vrl", "ok.jsonl"},
       .files = files,
       .exchanges = {download},
       .out = "error[E203]: syntax error at line 1\n# vector 0.39.0 (vrl 0.19.0): 0 event(s), 0 error(s)\n",
       .status = 3},
      {.name = "JSON mode: the answer as serialised, exit 3",
       .args = {"-o", "json", "vector-vrl", "--version", "0.39.0", "--program", "p.vrl", "bad.json"},
       .files = files,
       .exchanges = {download},
       .out = R"({
  "abi": 1,
  "compiled": true,
  "diagnostics": [],
  "diagnostics_text": "",
  "results": [
    {
      "dropped": false,
      "error": "function call error for \"upcase\": expected string, got integer",
      "event": {
        "level": 3
      },
      "output": null
    }
  ],
  "vector_version": "0.39.0",
  "vrl_version": "0.19.0"
}
)",
       .status = 3},
  });
}

// Events are read before tables and tables before the download, so the failing cases list no
// exchange and the first bad input decides the message.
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
       .err = "error: {dir}/ev.json:3: expected ident at line 1 column 2\n",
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
