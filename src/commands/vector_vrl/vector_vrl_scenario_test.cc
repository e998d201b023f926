// `vector-vrl` end to end: the real binary downloads a test module from the
// scripted server and runs it in the sandbox.
#include <filesystem>
#include <span>

#include <gtest/gtest.h>

#include "commands/testing/wasm_module_scenario.h"
#include "plugin/module_id.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Used as the program text in ThroughTheBinary, where the vrl_answer module hands the program back
// as its answer. The second result is dropped and yet has an output, which must not be printed.
// The first lists "b" before "a", while the expected line has them in key order.
const char* kVrlAnswer =
    R"({"abi":1,"vector_version":"0.39.0","vrl_version":"0.19.0","compiled":true,"diagnostics":[],)"
    R"("diagnostics_text":"","results":[{"event":{"a":1},"output":{"b":2,"a":"x"},"dropped":false},)"
    R"({"event":{},"dropped":true,"output":{"c":1}}]})";

// An answer that fails: the host's error, exit 1, nothing on standard
// output, and a download cache that holds only what it should.
TEST(VectorVrlScenarios, BadAnswer) {
  // As vrl_answer replies with the program's own text, an HTML page in p.vrl makes an answer that
  // is not JSON. The download and the run both succeed; it is the parsing of the answer that
  // fails, hence status 1 and not 3.
  run_scenarios({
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

// The program turns `level` to upper case, aborts on DEBUG and otherwise adds `seen`. So "info"
// comes out as INFO with `seen`, "debug" becomes DEBUG and is dropped, and the number 3 in
// bad.json makes upcase! fail.
TEST(VectorVrlScenarios, ProgramResultsAndExitStatus) {
  // All four scenarios list this download, the broken program included: compile errors come from
  // the module, so it has to be fetched first.
  const Exchange download = {.target = "/api/v1/catalog/vector/0.39.0/wasm/vrl", .reply = module_reply("vrl_remap")};
  const std::vector<ScenarioFile> files = {
      {"p.vrl", ".level = upcase!(.level)\nif .level == \"DEBUG\" { abort }\n.seen = \"yes\"\n"},
      {"ok.jsonl", "{\"level\":\"info\"}\n{\"level\":\"debug\"}\n"},
      {"bad.json", "[{\"level\":3}]"},
      {"broken.vrl", ".a = \n"}};
  // The first run has 2 events and 0 errors, so the drop leaves the status at 0. Adding bad.json
  // gives 3 events, 1 error and status 3. The broken program has no results, so its summary says 0
  // errors although the status is 3: run_one looks at `compiled` apart from the results. JSON mode
  // prints no summary line, and the missing output of the failed event appears as null.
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

// A module's answer is outside text: its error and diagnostics text reach
// the terminal escaped, as JSON escapes them in JSON mode.
TEST(VectorVrlScenarios, AnswerTextIsShownEscaped) {
  const std::string answer =
      R"({"abi":1,"vector_version":"0.39.0","vrl_version":"0.19.0","compiled":true,"diagnostics":[],)"
      R"("diagnostics_text":"\u001b[31mred\n","results":[{"event":{},"dropped":false,"output":null,)"
      R"("error":"\u001b]0;PWNED\u0007\u001b[2Jboom\r\b\u007f\u009b"}]})";
  // The path carries the 1 given with --version, while the summary shows 0.39.0: the download goes
  // by the argument, and the printed version is the one the module reports.
  const Exchange download = {.target = "/api/v1/catalog/vector/1/wasm/vrl", .reply = module_reply("vrl_answer")};
  run_scenarios({
      {.name = "text",
       .args = {"vector-vrl", "--version", "1", "--program", "p.vrl", "ev.json"},
       .files = {{"p.vrl", answer}, {"ev.json", "{}"}},
       .env = {kCacheHere},
       .exchanges = {download},
       .out = "\\x1b[31mred\n"
              "# error: \\x1b]0;PWNED\\x07\\x1b[2Jboom\\r\\x08\\x7f\\u{9b}\n"
              "# vector 0.39.0 (vrl 0.19.0): 1 event(s), 1 error(s)\n",
       .status = 3},
      {.name = "JSON",
       .args = {"-o", "json", "vector-vrl", "--version", "1", "--program", "p.vrl", "ev.json"},
       .files = {{"p.vrl", answer}, {"ev.json", "{}"}},
       .env = {kCacheHere},
       .exchanges = {download},
       .out = "{\n  \"abi\": 1,\n  \"compiled\": true,\n  \"diagnostics\": [],\n"
              "  \"diagnostics_text\": \"\\u001b[31mred\\n\",\n  \"results\": [\n    {\n"
              "      \"dropped\": false,\n"
              "      \"error\": \"\\u001b]0;PWNED\\u0007\\u001b[2Jboom\\r\\b\x7f\\u009b\",\n"
              "      \"event\": {},\n      \"output\": null\n    }\n  ],\n"
              "  \"vector_version\": \"0.39.0\",\n  \"vrl_version\": \"0.19.0\"\n}\n",
       .status = 3},
  });
}

// Follows the inputs through the real binary: one full run with a table, then three failures that
// list no exchange because the inputs are read before the module is fetched.
TEST(VectorVrlScenarios, ThroughTheBinary) {
  // In the first scenario the two lines of ev.json match the two results in kVrlAnswer. In the
  // second both the table value and the event file are bad, and the event file is the one
  // reported, which pins the reading order. Its line number counts blank lines: {} is 1, the blank
  // is 2, nope is 3. In the last two ev.json is empty and reads without error, so the table is
  // reached: "geo" has no "=", and [1] is an array whose item is not an object.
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
