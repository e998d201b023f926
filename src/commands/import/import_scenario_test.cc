// The `import` subcommands end to end through the binary, offline: no row
// expects a request.
#include <filesystem>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// Scenarios that run inside a working copy start with this file; without it the command answers
// that it is not in a working copy. It records a revision but brings no copies of that revision's
// files, so a scenario that needs a file the base keeps adds one below .glimmerwick/base.
const ScenarioFile kBase{".glimmerwick/base.json", "{\n  \"revision\": 7\n}\n"};
// The [agent] table and the one input each become an instance, settings.agent and inputs.cpu in
// the JSON report, which is why the expected lines for this file say 2 instance(s).
const ScenarioFile kTelegraf{"in/telegraf.conf", "[agent]\ninterval = \"10s\"\n\n[[inputs.cpu]]\npercpu = true\n"};

// The lists are captured by value because the returned check runs after the arguments are gone. A
// present path must be a regular file, while an absent one may not exist in any form, so naming
// layers also shows that no empty directory was left behind.
std::function<void(const std::filesystem::path&)> expect_files(std::vector<std::string> present,
                                                               std::vector<std::string> absent = {}) {
  return [present, absent](const std::filesystem::path& dir) {
    for (const auto& p : present) EXPECT_TRUE(std::filesystem::is_regular_file(dir / p)) << p;
    for (const auto& p : absent) EXPECT_FALSE(std::filesystem::exists(dir / p)) << p;
  };
}

// Looks for each part as a plain substring of the file, so neither the order of the parts nor the
// table they stand in is checked. After a missing part the others are still tried, because EXPECT
// does not end the check.
std::function<void(const std::filesystem::path&)> expect_text_in(std::string path, std::vector<std::string> parts) {
  return [path, parts](const std::filesystem::path& dir) {
    std::string text = read_test_file(dir / path);
    for (const auto& part : parts)
      EXPECT_NE(text.find(part), std::string::npos) << path << " lacks " << part << "\n" << text;
  };
}

// Pins the order in which an import fails. The selector == is tried twice: without base.json the
// missing working copy is reported with status 1, and with it the selector is reported with status
// 2. A precedence of 1.5 is refused while the command line is parsed, hence the usage text in its
// error.
TEST(ImportScenario, TelegrafAndTheCommonFlow) {
  // The precedence -5 is an argument of its own, which works only because the option allows a
  // leading hyphen. Where --local names the imported directory itself, the one input is found on
  // both sides and gets a warning, while the agent settings get none.
  run_scenarios({
      {.name = "defaults: owner admins, precedence 400, layers/imported, every host",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, kTelegraf},
       .out = "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n",
       .check_dir = expect_text_in(
           "layers/imported/telegraf.toml",
           {"owner = \"admins\"", "precedence = 400", "agentKind = \"telegraf\"", "name = \"imported-telegraf\""})},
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
       .err = "error: {dir}/missing: No such file or directory (os error 2)\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers"})},
      {.name = "JSON report",
       .args = {"--output", "json", "import", "telegraf", "in"},
       .files = {kBase, kTelegraf},
       .out = "{\n  \"items\": [\n    {\n      \"files\": [],\n      \"instances\": [\n        \"inputs.cpu\",\n"
              "        \"settings.agent\"\n      ],\n      \"path\": \"layers/imported/telegraf.toml\",\n"
              "      \"replaces\": [],\n      \"secrets\": [],\n      \"source\": \"telegraf.conf\",\n"
              "      \"warnings\": []\n    }\n  ],\n  \"removes\": []\n}\n"},
  });
}

// Prefixes that would leave the working copy are usage errors, before the
// input is read.
TEST(ImportScenario, WritesStayInsideTheWorkingCopy) {
  const std::string name_it =
      "name the directory from the working copy's root; layers go in layers/ or a directory "
      "below it, such as layers/imported\n";
  // Taken literally, the second prefix climbs from layers to the working copy's root and then one
  // level above it, so its check looks for ../out as well as for layers.
  run_scenarios({
      {.name = "absolute prefix refused before any write",
       .args = {"import", "telegraf", "in", "--prefix", "/tmp/wickctl-import-escape"},
       .files = {kBase, kTelegraf},
       .err = "error: invalid --prefix \"/tmp/wickctl-import-escape\": " + name_it,
       .status = 2,
       .check_dir =
           [](const std::filesystem::path&) {
             // Checked by its full path, since a file written through an absolute prefix would
             // land outside the scenario's directory, where checks relative to that directory
             // cannot see it.
             EXPECT_FALSE(std::filesystem::exists("/tmp/wickctl-import-escape/telegraf.toml"));
           }},
      {.name = "climbing prefix refused",
       .args = {"import", "telegraf", "in", "--prefix", "layers/../../out"},
       .files = {kBase, kTelegraf},
       .err = "error: invalid --prefix \"layers/../../out\": \"..\" is not taken: " + name_it,
       .status = 2,
       .check_dir = expect_files({}, {"layers", "../out"})},
  });
}

// A --prefix that would put files where the working copy takes no layer
// stops the import before anything is read or written: the input named
// does not exist, and the prefix is what the command says.
TEST(ImportScenario, HostilePrefixesAreRefused) {
  // The end of most expected errors. The cases without it, for a control character, a backslash or
  // a hidden part, are refused for how the prefix is spelt rather than for where it points, and
  // their messages end with that reason.
  const std::string where = "layers go in layers/ or a directory below it, such as layers/imported\n";
  // args holds what follows import on the command line, so each case picks its importer. Several
  // importers take turns, which shows that the rule is not telegraf's own.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  // Some cases break more than one rule, and the expected message shows which test comes first.
  // The blank and tab count as an empty prefix, not as a control character; layers/../layers/web
  // is refused for its .. although it leads back to layers/web; the records' directory gets a
  // message of its own and not the one about a leading dot. The backslash case passes one
  // backslash, which the message shows doubled.
  const std::vector<Case> cases = {
      {"into the base copy",
       {"telegraf", "missing", "--prefix", ".glimmerwick/base/layers/local"},
       "error: invalid --prefix \".glimmerwick/base/layers/local\": `.glimmerwick` holds the working copy's own "
       "records, not spec files; " +
           where},
      {"into the records, spelt with ./",
       {"telegraf", "missing", "--prefix", "./.glimmerwick"},
       "error: invalid --prefix \"./.glimmerwick\": `.glimmerwick` holds the working copy's own records, not spec "
       "files; " +
           where},
      {"the root",
       {"telegraf", "missing", "--prefix", "."},
       "error: invalid --prefix \".\": the files would land in the root of the working copy; " + where},
      {"the root, spelt ./",
       {"vector", "missing", "--prefix", "./"},
       "error: invalid --prefix \"./\": the files would land in the root of the working copy; " + where},
      {"empty", {"logstash", "missing", "--prefix", ""}, "error: invalid --prefix \"\": " + where},
      {"a dash", {"telegraf", "missing", "--prefix", "-"}, "error: invalid --prefix \"-\": " + where},
      {"blanks", {"filebeat", "missing", "--prefix", " \t"}, "error: invalid --prefix \" \\t\": " + where},
      {"a control character",
       {"telegraf", "missing", "--prefix", "layers/\x1b[2Jx"},
       "error: invalid --prefix \"layers/\\u{1b}[2Jx\": it holds a control character\n"},
      {"absolute, inside the working copy or not",
       {"winlogbeat", "missing", "--prefix", "/layers"},
       "error: invalid --prefix \"/layers\": name the directory from the working copy's root; " + where},
      {"climbing back in",
       {"telegraf", "missing", "--prefix", "layers/../layers/web"},
       "error: invalid --prefix \"layers/../layers/web\": \"..\" is not taken: name the directory from the working "
       "copy's root; " +
           where},
      {"a hidden directory",
       {"telegraf", "missing", "--prefix", "layers/.web"},
       "error: invalid --prefix \"layers/.web\": \".web\" starts with a dot, which no part of a spec path does\n"},
      {"a backslash",
       {"telegraf", "missing", "--prefix", "layers\\web"},
       "error: invalid --prefix \"layers\\\\web\": it holds a backslash\n"},
      {"another kind's directory",
       {"telegraf", "missing", "--prefix", "routes"},
       "error: invalid --prefix \"routes\": routes/ is for Route files; " + where},
      {"below another kind's directory",
       {"filebeat", "missing", "--prefix", "./policies/rollout/x"},
       "error: invalid --prefix \"./policies/rollout/x\": policies/rollout/ is for RolloutPolicy files; " + where},
      {"no kind's directory",
       {"vector", "missing", "--prefix", "imported"},
       "error: invalid --prefix \"imported\": " + where},
      {"a name that starts as layers does",
       {"telegraf", "missing", "--prefix", "layers-web"},
       "error: invalid --prefix \"layers-web\": " + where},
      {"hiera's own prefix",
       {"hiera", "missing", "--prefix", ".glimmerwick"},
       "error: invalid --prefix \".glimmerwick\": `.glimmerwick` holds the working copy's own records, not spec "
       "files; " +
           where},
      {"hiera into another kind's directory",
       {"hiera", "missing", "--prefix", "secrets/hiera"},
       "error: invalid --prefix \"secrets/hiera\": secrets/ is for Secret files; " + where},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    rows.push_back({.name = c.name,
                    .args = args,
                    .files = {kBase},
                    .err = c.err,
                    .status = 2,
                    .check_dir = [](const std::filesystem::path& dir) {
                      // Only base.json is laid out beforehand, so anything found at these paths
                      // would have come from the import.
                      EXPECT_FALSE(std::filesystem::exists(dir / "layers"));
                      EXPECT_FALSE(std::filesystem::exists(dir / ".glimmerwick/base"));
                      EXPECT_FALSE(std::filesystem::exists(dir / ".glimmerwick/imports.json"));
                      EXPECT_FALSE(std::filesystem::exists(dir / "telegraf.toml"));
                    }});
  }
  run_scenarios(rows);
}

// A prefix is read as people write directories: "." parts, empty parts and
// a final "/" name the same directory.
TEST(ImportScenario, PrefixesAsPeopleWriteThem) {
  // Six spellings of one directory must give the same report line and the same key in
  // imports.json. That record is keyed by path, so a spelling kept as typed would be a second key
  // for one file. For example .//layers/./web// splits into empty parts, dots, layers and web, and
  // only the last two are joined again.
  std::vector<Scenario> rows;
  for (const char* prefix :
       {"layers/web", "./layers/web", "layers//web", "layers/./web", "layers/web/", ".//layers/./web//"}) {
    rows.push_back({.name = prefix,
                    .args = {"import", "telegraf", "in", "--prefix", prefix},
                    .files = {kBase, kTelegraf},
                    .out = "telegraf.conf \u2192 layers/web/telegraf.toml (2 instance(s))\n",
                    .check_dir = expect_text_in(".glimmerwick/imports.json", {"\"layers/web/telegraf.toml\""})});
  }
  // hiera adds a directory below the prefix, named after the level: Common becomes common/, and
  // common.yaml becomes common.toml in it. The doubled and final slashes of the prefix may not
  // show in that longer path.
  rows.push_back({.name = "hiera",
                  .args = {"import", "hiera", "puppet", "--prefix", "./layers//hiera/"},
                  .files = {kBase,
                            {"puppet/hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n"},
                            {"puppet/data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"}},
                  .out = "data/common.yaml \u2192 layers/hiera/common/common.toml (1 instance(s))\n"});
  run_scenarios(rows);
}

// An import replaces only what the base revision keeps; a file new or
// changed since holds work found nowhere else and stops the whole import.
TEST(ImportScenario, NeverReplacesWorkFoundNowhereElse) {
  // The same text serves as the base revision's copy and as the file in the working copy, and that
  // equality lets the first scenario replace the file. The second scenario keeps the copy but has
  // an edited file; the third has a file and no copy. Both get the same refusal, since in either
  // case the content exists only there.
  const std::string kept = "old\n";
  const ScenarioFile base_copy{".glimmerwick/base/layers/imported/telegraf.toml", kept};
  const std::string refused_one =
      "error: refusing to replace layers/imported/telegraf.toml: it is new or changed since the base revision, "
      "and its content is found nowhere else; import with another --prefix, or remove the file first\n";
  const ScenarioFile other{"two/other.conf", "[[inputs.mem]]\n"};
  // The last scenario has two files in the way, and one error must name both, in the plural form
  // of the message, instead of stopping at the first.
  run_scenarios({
      {.name = "a file unchanged since the base revision is replaced, and the report says so",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, kTelegraf, base_copy, {"layers/imported/telegraf.toml", kept}},
       .out = "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n"
              "  replaces layers/imported/telegraf.toml\n",
       .check_dir = expect_text_in("layers/imported/telegraf.toml", {"imported-telegraf"})},
      {.name = "a file changed since the base revision is refused",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, kTelegraf, base_copy, {"layers/imported/telegraf.toml", "edited\n"}},
       .err = refused_one,
       .status = 1,
       .check_dir = expect_text_in("layers/imported/telegraf.toml", {"edited"})},
      {.name = "a new file (an earlier import) is refused",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, kTelegraf, {"layers/imported/telegraf.toml", "from the web import\n"}},
       .err = refused_one,
       .status = 1,
       .check_dir = expect_text_in("layers/imported/telegraf.toml", {"from the web import"})},
      {.name = "every conflict is named, and nothing is written",
       .args = {"import", "telegraf", "two"},
       .files = {kBase,
                 {"two/telegraf.conf", "[[inputs.cpu]]\n"},
                 other,
                 {"layers/imported/other.toml", "mine\n"},
                 {"layers/imported/telegraf.toml", "mine too\n"}},
       .err = "error: refusing to replace layers/imported/other.toml, layers/imported/telegraf.toml: they are new "
              "or changed since the base revision, and their content is found nowhere else; import with another "
              "--prefix, or remove the files first\n",
       .status = 1,
       .check_dir = expect_text_in("layers/imported/other.toml", {"mine"})},
  });
}

// Covers what these two importers add to the common flow. The vector component My-Logs breaks the
// rule for ids, becomes my-logs and is reported as a warning, so the import still succeeds. A
// parse error names the file and the position and leaves no layers directory.
TEST(ImportScenario, VectorAndLogstash) {
  run_scenarios({
      {.name = "vector file with a renamed component",
       .args = {"import", "vector", "vector.yaml"},
       .files = {kBase, {"vector.yaml", "sources:\n  My-Logs:\n    type: file\n    include: [/var/log/*.log]\n"}},
       .out = "vector.yaml \u2192 layers/imported/vector.toml (1 instance(s))\n"
              "  warning: vector.yaml: sources.My-Logs: renamed to \"my-logs\" (component ids are [a-z0-9_-]; "
              "glimmerwick* is "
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
  });
}

// Mixes credentials that the import treats in two ways. The five in output.elasticsearch are each
// replaced by a Secret: four are plain values, and api_key is a reference to an environment
// variable, which is not copied either. The password of the httpjson input stays in the layer and
// is only warned about. Each value has its own text, so a failed search tells which one was
// written.
const ScenarioFile kFilebeat{"filebeat.yml",
                             "filebeat.inputs:\n  - type: log\n    paths: [/var/log/app.log]\n"
                             "  - type: httpjson\n    id: api\n    auth.basic.password: in-clear-6\n"
                             "output.elasticsearch:\n  hosts: [\"https://es:9200\"]\n  password: cred-1\n"
                             "  api_key: \"${ES_API_KEY}\"\n  ssl.key_passphrase: cred-3\n  sasl.password: cred-4\n"
                             "  token: cred-5\n"};

// The order is part of what is checked: the layer, its route, the Secrets, then the warnings. The
// same text serves the run with default options and the one with an owner and a selector, because
// the report shows neither. A Secret's name joins imported, the file's stem and the option's path
// with underscores, so ssl.key_passphrase becomes imported_filebeat_ssl_key_passphrase.
const std::string kFilebeatReport =
    "filebeat.yml \u2192 layers/imported/filebeat.toml (2 instance(s))\n"
    "  + routes/imported-filebeat.toml\n"
    "  + secrets/imported_filebeat_password.toml\n"
    "  + secrets/imported_filebeat_api_key.toml\n"
    "  + secrets/imported_filebeat_ssl_key_passphrase.toml\n"
    "  + secrets/imported_filebeat_sasl_password.toml\n"
    "  + secrets/imported_filebeat_token.toml\n"
    "  warning: filebeat.yml: output.elasticsearch.password (a value in the file) is now Secret "
    "imported_filebeat_password: set its value\n"
    "  warning: filebeat.yml: output.elasticsearch.api_key (a keystore or environment reference) is now "
    "Secret imported_filebeat_api_key: set its value\n"
    "  warning: filebeat.yml: output.elasticsearch.ssl.key_passphrase (a value in the file) is now Secret "
    "imported_filebeat_ssl_key_passphrase: set its value\n"
    "  warning: filebeat.yml: output.elasticsearch.sasl.password (a value in the file) is now Secret "
    "imported_filebeat_sasl_password: set its value\n"
    "  warning: filebeat.yml: output.elasticsearch.token (a value in the file) is now Secret "
    "imported_filebeat_token: set its value\n"
    "  warning: filebeat.yml: input log-1: log converted to filestream; files are read again from the "
    "start unless their state is migrated\n"
    "  warning: filebeat.yml: input api: option auth.basic.password holds a credential in clear: keep it "
    "in a Secret\n";

// Every written file below the working copy (the inputs and base.json left out).
std::function<void(const std::filesystem::path&)> expect_nowhere_written(std::vector<std::string> values) {
  return [values](const std::filesystem::path& dir) {
    // Counts the files searched, so that the check cannot pass merely because the import wrote
    // nothing.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      std::string relative = entry.path().lexically_relative(dir).generic_string();
      // The input contains the very values looked for, so searching it would fail the test. The
      // filter goes by directory, which passes over imports.json and whatever else lies below
      // .glimmerwick too.
      if (!entry.is_regular_file() ||
          !(relative.starts_with("layers/") || relative.starts_with("routes/") || relative.starts_with("secrets/"))) {
        continue;
      }
      ++files;
      std::string text = read_test_file(entry.path());
      for (const auto& value : values) EXPECT_EQ(text.find(value), std::string::npos) << relative << " holds " << value;
    }
    EXPECT_GT(files, 0);
  };
}

TEST(ImportScenario, Filebeat) {
  // in-clear-6 is missing from the first scenario's list because the layer does hold it, as the
  // second confirms. In the JSON scenario two files become one layer named after their directory,
  // and the ids get the file's stem in front, as in filebeat-a-tcp-1; notes.yml does not mention
  // filebeat and is passed over without a warning. In the unreadable case the byte 0xff, never
  // valid in UTF-8, sits in a file reached only through filebeat.config.inputs.path, so a fault in
  // an included file ends the import too.
  run_scenarios({
      {.name = "layer, route and Secrets; no output credential written, the input's warned",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kBase, kFilebeat},
       .out = kFilebeatReport,
       .check_dir = expect_nowhere_written({"cred-1", "ES_API_KEY", "cred-3", "cred-4", "cred-5"})},
      {.name = "the route and the layer refer to each other and to the Secrets",
       .args = {"import", "filebeat", "filebeat.yml", "--selector", "role=web", "--owner", "web"},
       .files = {kBase, kFilebeat},
       .out = kFilebeatReport,
       .check_dir =
           [](const std::filesystem::path& dir) {
             // expect_text_in returns a check, which is called at once with dir, so one scenario
             // can look into several files. The route's name stands twice in the layer, in its
             // routes and as the output an input uses, and both must agree with the name of the
             // route file.
             expect_text_in(
                 "layers/imported/filebeat.toml",
                 {"routes = [\"imported-filebeat\"]", "use_output = \"imported-filebeat\"", "type = \"filestream\"",
                  "password = \"in-clear-6\"", "owner = \"web\"", "precedence = 400"})(dir);
             expect_text_in(
                 "routes/imported-filebeat.toml",
                 {"agentKind = \"elastic-agent\"", "teams = [\"web\"]", "secretRef = \"imported_filebeat_password\"",
                  "description = \"Output imported from filebeat.yml\""})(dir);
             // The selector role=web has to reach the Secret too, not just the layer.
             expect_text_in("secrets/imported_filebeat_token.toml", {"kind = \"Secret\"", "role = \"web\""})(dir);
           }},
      {.name = "a directory of two instances: prefixed ids, a route each, JSON report",
       .args = {"--output", "json", "import", "filebeat", "host"},
       .files = {kBase,
                 {"host/filebeat-a.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [l]\n"},
                 {"host/filebeat-b.yml", "filebeat.inputs: [{type: udp}]\noutput.kafka.password: p\n"},
                 {"host/notes.yml", "not: a beat\n"}},
       .out = "{\n  \"items\": [\n    {\n      \"files\": [\n        \"routes/imported-filebeat-a.toml\",\n"
              "        \"routes/imported-filebeat-b.toml\",\n        \"secrets/imported_filebeat_b_password.toml\"\n"
              "      ],\n      \"instances\": [\n        \"inputs.filebeat-a-tcp-1\",\n"
              "        \"inputs.filebeat-b-udp-1\"\n      ],\n      \"path\": \"layers/imported/host.toml\",\n      "
              "\"replaces\": [],\n"
              "      \"secrets\": [\n        \"imported_filebeat_b_password\"\n      ],\n"
              "      \"source\": \"filebeat-a.yml, filebeat-b.yml\",\n      \"warnings\": [\n"
              "        \"filebeat-b.yml: output.kafka.password (a value in the file) is now Secret "
              "imported_filebeat_b_password: set its value\"\n      ]\n    }\n  ],\n  \"removes\": []\n}\n",
       .check_dir = expect_files({"layers/imported/host.toml", "routes/imported-filebeat-a.toml",
                                  "routes/imported-filebeat-b.toml", "secrets/imported_filebeat_b_password.toml"})},
      {.name = "filebeat.yml and filebeat.yaml: two routes, none replaced",
       .args = {"import", "filebeat", "beats"},
       .files = {kBase,
                 {"beats/filebeat.yml", "filebeat.inputs: [{type: tcp, id: a}]\noutput.logstash.hosts: [one]\n"},
                 {"beats/filebeat.yaml", "filebeat.inputs: [{type: tcp, id: b}]\noutput.logstash.hosts: [two]\n"}},
       .out = "filebeat.yaml, filebeat.yml \u2192 layers/imported/beats.toml (2 instance(s))\n"
              "  + routes/imported-filebeat.toml\n  + routes/imported-filebeat-2.toml\n",
       .check_dir =
           [](const std::filesystem::path& dir) {
             // filebeat.yaml sorts before filebeat.yml, so it takes the plain route name with its
             // host two, and the second file of the same stem gets the suffix -2. In the other
             // order each route would hold the other's host.
             expect_text_in("routes/imported-filebeat.toml", {"\"two\""})(dir);
             expect_text_in("routes/imported-filebeat-2.toml", {"\"one\""})(dir);
           }},
      {.name = "a file that does not mention filebeat",
       .args = {"import", "filebeat", "notes.yml"},
       .files = {kBase, {"notes.yml", "output: {}\n"}},
       .err = "error: no filebeat config in {dir}/notes.yml\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers", "routes", "secrets"})},
      {.name = "bad YAML names the file and writes nothing",
       .args = {"import", "filebeat", "beats"},
       .files = {kBase, {"beats/filebeat.yml", "filebeat.inputs: [\n"}},
       .err = "error: filebeat.yml: not valid YAML: line 2, column 1: did not find expected node content (while "
              "parsing a flow node)\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers", "routes", "secrets"})},
      {.name = "an unreadable input file ends the import, nothing written",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kBase,
                 {"filebeat.yml", "filebeat.config.inputs.path: inputs.d/*.yml\nfilebeat.inputs: [{type: tcp}]\n"},
                 {"inputs.d/a.yml", "\xff\n"}},
       .err = "error: reading {dir}/inputs.d/a.yml: stream did not contain valid UTF-8\n",
       .status = 1,
       .check_dir = expect_files({}, {"layers", "routes", "secrets"})},
      {.name = "every input disabled",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kBase, {"filebeat.yml", "filebeat.inputs: [{type: tcp, enabled: false}]\n"}},
       .err = "error: filebeat.yml: no inputs to import\n",
       .status = 1},
      {.name = "outside a working copy",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kFilebeat},
       .err = "error: not in a working copy (run `wickctl spec pull` first)\n",
       .status = 1},
  });
}

// The output's credential ends in a Secret here as it does for Filebeat. The second scenario gives
// a directory that does hold a Beats config, but Filebeat's, and it must count as none.
TEST(ImportScenario, Winlogbeat) {
  run_scenarios({
      {.name = "event logs become winlog inputs whatever their type",
       .args = {"import", "winlogbeat", "w.yml", "--owner", "ops"},
       .files = {kBase,
                 {"w.yml",
                  "winlogbeat.event_logs:\n  - name: Security\n    type: log\n    event_id: 4624\n"
                  "output.logstash:\n  hosts: [\"ls:5044\"]\n  ssl.key_passphrase: cred-1\n"}},
       .out = "w.yml \u2192 layers/imported/w.toml (1 instance(s))\n"
              "  + routes/imported-w.toml\n"
              "  + secrets/imported_w_ssl_key_passphrase.toml\n"
              "  warning: w.yml: output.logstash.ssl.key_passphrase (a value in the file) is now Secret "
              "imported_w_ssl_key_passphrase: set its value\n",
       .check_dir =
           [](const std::filesystem::path& dir) {
             // The event log's name gives both ids in lower case: Security becomes the instance
             // inputs.security and the input id winlog-security. The config says type: log, which
             // must not survive into the layer.
             expect_text_in("layers/imported/w.toml",
                            {"[spec.instances.\"inputs.security\".options]", "type = \"winlog\"",
                             "id = \"winlog-security\"", "owner = \"ops\"", "precedence = 400"})(dir);
             expect_nowhere_written({"cred-1"})(dir);
           }},
      {.name = "a Filebeat directory has no Winlogbeat config",
       .args = {"import", "winlogbeat", "."},
       .files = {kBase, kFilebeat},
       .err = "error: no winlogbeat config in {dir}/.\n",
       .status = 1},
  });
}

// Compares whole help texts instead of single options, so an argument added to vector but not to a
// Beat, or the other way round, fails here without being named in the test.
TEST(ImportScenario, BeatsTakeTheArgumentsOfVector) {
  WickctlRunner runner;
  // The help of each, less its about line, with the subcommand's name as vector's.
  auto help_of = [&](const std::string& sub) {
    RunResult r = runner.run({"import", sub, "--help"});
    EXPECT_EQ(r.status, 0) << sub;
    // Cuts the first line, which differs from one importer to the next. Without a line feed find
    // gives npos, and npos + 1 wraps to 0, which keeps the whole text.
    std::string text = r.out.substr(r.out.find('\n') + 1);
    // The 7 is the length of import with its blank: for filebeat, 7 + 8 = 15 characters are
    // replaced. Only the first occurrence is changed, so help that named the subcommand again
    // would count as a difference.
    if (auto at = text.find("import " + sub); at != std::string::npos)
      text.replace(at, 7 + sub.size(), "import vector");
    return text;
  };
  const std::string vector = help_of("vector");
  // Pins one line of real help first, since texts that were all empty would also compare as equal.
  EXPECT_NE(vector.find("<PATH>  A config file or a config directory\n"), std::string::npos) << vector;
  for (const char* beat : {"filebeat", "winlogbeat"}) EXPECT_EQ(help_of(beat), vector) << beat;
}

// The input is looked up from the directory the command starts in, while the layer goes below the
// working copy's root above it. Both directories hold a beat.yml, so reading the wrong one would
// succeed as well and print the same report; only the id in the layer tells them apart.
TEST(ImportScenario, BeatsReadARelativePathBelowTheStartingDirectory) {
  struct Case {
    const char* beat;
    const char* config;  // in the working-copy root and, with another input, in sub/
  };
  const Case cases[] = {
      {"filebeat", "filebeat.inputs: [{type: tcp, id: %s}]\n"},
      {"winlogbeat", "winlogbeat.event_logs: [{name: %s}]\n"},
  };
  for (const Case& c : cases) {
    // Each Beat gets its own runner, because in a shared working copy the second import would land
    // on the first one's layers/imported/beat.toml.
    WickctlRunner runner;
    runner.set_env("WICKCTL_SERVER", "https://127.0.0.1:9");
    runner.set_env("WICKCTL_TOKEN", "wkt_unused");
    const std::filesystem::path wc = runner.dir() / "wc";
    // Puts the id in place of the two characters %s. replace returns a reference to the local
    // text, but the return type deduced by auto is a plain std::string, so the caller gets a copy
    // of its own.
    auto config = [&](const char* id) {
      std::string text = c.config;
      return text.replace(text.find("%s"), 2, id);
    };
    std::filesystem::create_directories(wc / "sub");
    // The marker directory is made at the root and not in sub/, so the command has to go up from
    // where it starts to find the working copy.
    std::filesystem::create_directories(wc / kBase.path.parent_path());
    WickctlRunner::write_file(wc / kBase.path, kBase.content);
    WickctlRunner::write_file(wc / "beat.yml", config("at-the-root"));
    WickctlRunner::write_file(wc / "sub/beat.yml", config("below"));
    runner.set_working_directory(wc / "sub");
    RunResult r = runner.run({"import", c.beat, "beat.yml"});
    EXPECT_EQ(r.status, 0) << c.beat << ": " << r.err;
    EXPECT_EQ(r.out,
              "beat.yml \u2192 layers/imported/beat.toml (1 instance(s))\n"
              "  warning: beat.yml: no output imported; attach a route to the layer\n")
        << c.beat;
    // Written below the working-copy root, read from the starting directory.
    std::string layer = WickctlRunner::read_file(wc / "layers/imported/beat.toml");
    // The id names the instance for both Beats: it is the tcp input's id for one and the event
    // log's name for the other.
    EXPECT_NE(layer.find("inputs.below"), std::string::npos) << c.beat << "\n" << layer;
    EXPECT_EQ(layer.find("at-the-root"), std::string::npos) << c.beat;
  }
}

// Each level is there for a different outcome. The first has a variable in its path, so
// data/dc/fra.yaml matches with datacenter as fra; the second is a fixed path; the third has only
// a uri, which is skipped with a note.
const ScenarioFile kHieraYaml{"puppet/hiera.yaml",
                              "version: 5\nhierarchy:\n  - name: Per-datacenter\n    path: dc/%{::datacenter}.yaml\n"
                              "  - name: Common\n    path: common.yaml\n  - name: Remote\n    uri: http://x\n"};

// The fact is given with blanks around its parts and still maps datacenter to the label dc, whose
// value fra comes from the file's name. The skipped Remote level and the inputs set at 2 levels
// concern the hierarchy and no single file, so these notes are expected under the first layer,
// after its own warning about telegraf::manage.
TEST(ImportScenario, Hiera) {
  // The --fact without = comes with a directory that does not exist, yet the error is about the
  // fact, which shows that it is checked first. Version 5.0 is refused although it equals 5 as a
  // number.
  run_scenarios({
      {.name = "fact renames the label; general notes follow the first layer's warnings",
       .args = {"import", "hiera", "puppet", "--fact", " ::datacenter = dc "},
       .files = {kBase,
                 kHieraYaml,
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
      {.name = "given hiera.yaml itself: the argument is its directory",
       .args = {"import", "hiera", "puppet/hiera.yaml"},
       .files = {kBase, kHieraYaml},
       .err = "error: {dir}/puppet/hiera.yaml: not a directory: give the directory that holds hiera.yaml\n",
       .status = 1},
      {.name = "hiera version 5.0",
       .args = {"import", "hiera", "puppet"},
       .files = {kBase, {"puppet/hiera.yaml", "version: 5.0\nhierarchy: [{path: a.yaml}]\n"}},
       .err = "error: hiera.yaml: only Hiera 5 hierarchies are imported\n",
       .status = 1},
  });
}

// A refusal quotes the user's input: its names, keys and values stay on the
// one line of the error, escaped as the warnings escape them.
TEST(ImportScenario, RefusalsShowTheInputEscaped) {
  // In the YAML rows the file holds the escapes \n and \e in double quotes, which YAML turns into
  // a real line feed and a real escape character; in the file name rows the name itself holds a
  // line feed. The expected errors show them as visible text again, \n and \x1b. The second row
  // fails because a nested b and a key ending in .b name the same path, so one setting has two
  // values.
  run_scenarios({
      {.name = "a key holding a line feed",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kBase,
                 {"filebeat.yml",
                  "filebeat.inputs: [{type: tcp}]\noutput:\n"
                  "  \"x\\nerror: forged line\": {enabled: maybe}\n"}},
       .err = "error: filebeat.yml: output.x\\nerror: forged line.enabled is \"maybe\", which the Beat does not read "
              "as a boolean and refuses to start with; write true or false\n",
       .status = 1},
      {.name = "keys holding an escape",
       .args = {"import", "filebeat", "filebeat.yml"},
       .files = {kBase,
                 {"filebeat.yml",
                  "filebeat.inputs:\n  - type: tcp\n    \"a\\e[2J\": {b: 1}\n"
                  "    \"a\\e[2J.b\": 2\n"}},
       .err = "error: filebeat.yml: filebeat.inputs[0]: the keys a\\x1b[2J and a\\x1b[2J.b both give a value at "
              "a\\x1b[2J.b, which the Beat may refuse or read otherwise; write it once\n",
       .status = 1},
      {.name = "a file name holding a line feed",
       .args = {"import", "telegraf", "in"},
       .files = {kBase, {"in/a\nerror: forged.conf", "# nothing\n"}},
       .err = "error: a\\nerror: forged.conf: no plugins, [agent] or [global_tags]\n",
       .status = 1},
      {.name = "a pipeline file name holding a line feed",
       .args = {"import", "logstash", "p"},
       .files = {kBase, {"p/a\nerror: forged.conf", "input {\n"}},
       .err = "error: a\\nerror: forged.conf: Expected one of \"#\", \"'\", \"if\", \"}\", '\"', [ \\t\\r\\n], "
              "[A-Za-z0-9_-] at line 2, column 1\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
