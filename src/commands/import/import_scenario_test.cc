// The `import` subcommands end to end through the binary, offline: no row
// expects a request.
#include <gtest/gtest.h>

#include <filesystem>

#include "api/testing/scenario.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

const ScenarioFile kBase{".glimmerwick/base.json", "{\n  \"revision\": 7\n}\n"};
const ScenarioFile kTelegraf{"in/telegraf.conf", "[agent]\ninterval = \"10s\"\n\n[[inputs.cpu]]\npercpu = true\n"};

std::function<void(const std::filesystem::path&)> expect_files(std::vector<std::string> present,
                                                               std::vector<std::string> absent = {}) {
  return [present, absent](const std::filesystem::path& dir) {
    for (const auto& p : present) EXPECT_TRUE(std::filesystem::is_regular_file(dir / p)) << p;
    for (const auto& p : absent) EXPECT_FALSE(std::filesystem::exists(dir / p)) << p;
  };
}

std::function<void(const std::filesystem::path&)> expect_text_in(std::string path, std::vector<std::string> parts) {
  return [path, parts](const std::filesystem::path& dir) {
    std::string text = read_test_file(dir / path);
    for (const auto& part : parts) EXPECT_NE(text.find(part), std::string::npos) << path << " lacks " << part << "\n" << text;
  };
}

TEST(ImportScenario, TelegrafAndTheCommonFlow) {
  run_scenarios({
      {.name = "defaults: owner admins, precedence 400, layers/imported, every host",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, kTelegraf},
       .out = "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n",
       .check_dir = expect_text_in("layers/imported/telegraf.toml",
                                   {"owner = \"admins\"", "precedence = 400", "agentKind = \"telegraf\"",
                                    "name = \"imported-telegraf\""})},
      {.name = "negative precedence and a selector",
       .args = {"import", "telegraf", "in", "--precedence", "-5", "--selector", "env=prod", "--prefix", "layers/t/"},
       .files = {kBase, kTelegraf},
       .out = "telegraf.conf \u2192 layers/t/telegraf.toml (2 instance(s))\n",
       .check_dir = expect_text_in("layers/t/telegraf.toml", {"precedence = -5", "env = \"prod\""})},
      {.name = "outside a working copy comes first, even with a bad selector",
       .args = {"import", "telegraf", "in", "--selector", "=="},
       .files = {kTelegraf},
       .err = "error: not in a working copy (run `wickctl spec pull` first)\n",
       .status = 1},
      {.name = "a precedence with a decimal point is a usage error",
       .args = {"import", "telegraf", "in", "--precedence", "1.5"},
       .files = {kBase, kTelegraf},
       .err = "error: invalid value '1.5' for '--precedence <PRECEDENCE>': invalid digit found in string\n\n"
              "Usage: wickctl import telegraf [OPTIONS] <DIR>\n\nFor more information, try '--help'.\n",
       .status = 2,
       .check_dir = expect_files({}, {"layers"})},
      {.name = "a bad selector inside a working copy is a usage error",
       .args = {"import", "telegraf", "in", "--selector", "=="},
       .files = {kBase, kTelegraf},
       .err = "error: invalid selector: invalid label key \n",
       .status = 2,
       .check_dir = expect_files({}, {"layers"})},
      {.name = "no conf files",
       .args = {"import", "telegraf", "empty"},
       .files = {kBase, {"empty/readme.txt", "x"}},
       .err = "error: no *.conf files in {dir}/empty\n",
       .status = 1},
      {.name = "side by side with the same directory notes every input",
       .args = {"import", "telegraf", "in", "--local", "in"},
       .files = {kBase, kTelegraf},
       .out = "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n"
              "  warning: inputs.cpu: inputs.cpu is also in the local directory (telegraf.conf); side by side, "
              "Telegraf runs both\n"},
      {.name = "a failing --local fails everything and writes nothing",
       .args = {"import", "telegraf", "in", "--local", "missing"},
       .files = {kBase, kTelegraf},
       .err = "error: no *.conf files in {dir}/missing\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers"})},
      {.name = "JSON report",
       .args = {"--output", "json", "import", "telegraf", "in"},
       .files = {kBase, kTelegraf},
       .out = "{\n  \"items\": [\n    {\n      \"files\": [],\n      \"instances\": [\n        \"inputs.cpu\",\n"
              "        \"settings.agent\"\n      ],\n      \"path\": \"layers/imported/telegraf.toml\",\n"
              "      \"secrets\": [],\n      \"source\": \"telegraf.conf\",\n      \"warnings\": []\n    }\n  ]\n}\n"},
  });
}

TEST(ImportScenario, WritesStayInsideTheWorkingCopy) {
  run_scenarios({
      {.name = "absolute prefix refused before any write",
       .args = {"import", "telegraf", "in", "--prefix", "/tmp/wickctl-import-escape"},
       .files = {kBase, kTelegraf},
       .err = "error: refusing to write \"/tmp/wickctl-import-escape/telegraf.toml\": an absolute path is outside "
              "the working copy\n",
       .status = 1,
       .check_dir = [](const std::filesystem::path&) {
         EXPECT_FALSE(std::filesystem::exists("/tmp/wickctl-import-escape/telegraf.toml"));
       }},
      {.name = "climbing prefix refused",
       .args = {"import", "telegraf", "in", "--prefix", "layers/../../out"},
       .files = {kBase, kTelegraf},
       .err = "error: refusing to write \"layers/../../out/telegraf.toml\": \"..\" would climb out of the working "
              "copy\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers", "../out"})},
      {.name = "an existing file is replaced",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, kTelegraf, {"layers/imported/telegraf.toml", "old"}},
       .out = "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n",
       .check_dir = expect_text_in("layers/imported/telegraf.toml", {"imported-telegraf"})},
  });
}

TEST(ImportScenario, VectorLogstashAndTheBeats) {
  run_scenarios({
      {.name = "vector file with a renamed component",
       .args = {"import", "vector", "vector.yaml"},
       .files = {kBase, {"vector.yaml", "sources:\n  My-Logs:\n    type: file\n    include: [/var/log/*.log]\n"}},
       .out = "vector.yaml \u2192 layers/imported/vector.toml (1 instance(s))\n"
              "  warning: sources.My-Logs: renamed to \"my-logs\" (component ids are [a-z0-9_-]; glimmerwick* is "
              "reserved)\n"},
      {.name = "vector parse error writes nothing",
       .args = {"import", "vector", "vector.json"},
       .files = {kBase, {"vector.json", "{\n  \"sources\": ,\n}"}},
       .err = "error: vector.json: not valid JSON: parse error at line 2, column 14: syntax error while parsing "
              "value - unexpected ','; expected '[', '{', or a literal\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers"})},
      {.name = "logstash with escapes",
       .args = {"import", "logstash", "p.conf", "--escapes"},
       .files = {kBase, {"p.conf", "input { stdin { tags => \"a\\tb\" } }\n"}},
       .out = "p.conf \u2192 layers/imported/p.toml (1 instance(s))\n",
       .check_dir = expect_text_in("layers/imported/p.toml", {"\"a\\tb\""})},
      {.name = "logstash parse error names file and line",
       .args = {"import", "logstash", "p.conf"},
       .files = {kBase, {"p.conf", "input {\n  stdin {\n"}},
       .err = "error: p.conf: Expected one of \"#\", \"'\", \"}\", '\"', [ \\t\\r\\n], [A-Za-z0-9_-] at line 3, "
              "column 1\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers"})},
      {.name = "filebeat is not in this build",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kBase},
       .err = "error: `import filebeat` is not available in this build\n",
       .status = 1},
      {.name = "winlogbeat is not in this build",
       .args = {"import", "winlogbeat", "w.yml", "--owner", "ops"},
       .files = {kBase},
       .err = "error: `import winlogbeat` is not available in this build\n",
       .status = 1},
  });
}

const ScenarioFile kHieraYaml{"puppet/hiera.yaml",
                              "version: 5\nhierarchy:\n  - name: Per-datacenter\n    path: dc/%{::datacenter}.yaml\n"
                              "  - name: Common\n    path: common.yaml\n  - name: Remote\n    uri: http://x\n"};

TEST(ImportScenario, Hiera) {
  run_scenarios({
      {.name = "fact renames the label; general notes follow the first layer's warnings",
       .args = {"import", "hiera", "puppet", "--fact", " ::datacenter = dc "},
       .files = {kBase, kHieraYaml,
                 {"puppet/data/dc/fra.yaml", "telegraf::inputs:\n  cpu: [{}]\ntelegraf::manage: true\n"},
                 {"puppet/data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"}},
       .out = "data/dc/fra.yaml \u2192 layers/hiera/per-datacenter/fra.toml (1 instance(s))\n"
              "  warning: telegraf::manage is not a Telegraf setting the import knows; not imported\n"
              "  warning: level \"Remote\": only yaml_data with path, paths, glob or globs is imported; skipped\n"
              "  warning: telegraf::inputs is set at 2 levels with first-found lookup: in Puppet the most specific "
              "one replaces the others, as layers they add up; remove instances a more specific level drops with "
              "ensure = \"absent\"\n"
              "data/common.yaml \u2192 layers/hiera/common/common.toml (1 instance(s))\n",
       .check_dir = expect_text_in("layers/hiera/per-datacenter/fra.toml", {"dc = \"fra\"", "precedence = 300"})},
      {.name = "a fact without = fails before hiera.yaml is read",
       .args = {"import", "hiera", "nowhere", "--fact", "datacenter"},
       .files = {kBase},
       .err = "error: --fact datacenter: expected VAR=LABEL\n",
       .status = 1},
      {.name = "hiera version 5.0",
       .args = {"import", "hiera", "puppet"},
       .files = {kBase, {"puppet/hiera.yaml", "version: 5.0\nhierarchy: [{path: a.yaml}]\n"}},
       .err = "error: hiera.yaml: only Hiera 5 hierarchies are imported\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
