/*
 * Checks the import from pipeline text to finished layers: which ids, filter orders, conditions
 * and warnings the plugins get, and which inputs are refused with what message. Some tests hand
 * text straight to import_logstash_pipeline with a state of their own; others go through
 * import_logstash on a directory, which adds the choice of files and the naming of layers. Option
 * values are read back from the layer's TOML, so those checks also cover how the layer is written.
 */
#include "importers/logstash/pipeline_import.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "importers/testing/input_tree.h"
#include "importers/toml_form.h"

namespace wick {
namespace {

Json options_of(const ImportedLayer& layer, const std::string& key) {
  // Parses the layer's written TOML instead of looking at values in memory; key is the whole
  // section.plugin.id.
  auto doc = read_toml_input("layer", layer.content);
  EXPECT_TRUE(doc) << layer.content;
  return (*doc)["spec"]["instances"][key]["options"];
}

TEST(JoinConditions, PlainNegatedAndNested) {
  struct Case {
    const char* name;
    std::vector<BranchCondition> conditions;
    std::string want;
  };
  const Case cases[] = {
      {"inside if", {{false, "[a]"}}, "[a]"},
      {"else if", {{true, "[a]"}, {false, "[b]"}}, "!([a]) and ([b])"},
      {"else after else if", {{true, "[a]"}, {true, "[b]"}}, "!([a]) and !([b])"},
      {"nested", {{false, "[a]"}, {false, "[b]"}}, "([a]) and ([b])"},
      {"else of a lone if", {{true, "[a]"}}, "!([a])"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_conditions(c.conditions), c.want) << c.name;
}

TEST(ImportLogstash, IdsAndFilterOrderSpanTheFilesOfADirectory) {
  TempDir dir;
  // The files share one state: grok and grok-2 in the first make the unnamed grok of the second
  // grok-3, and the input called file makes the later output file-2. The backup file would fail to
  // parse, so a successful import shows that it was passed over.
  write_input_tree(dir.path(),
                   {
                       {"10-input.conf", "input { file { path => \"/var/log/a\" } }\nfilter { grok { } grok { } }\n"},
                       {"20-filter.conf",
                        "filter { grok { id => \"Main Parser\" } grok { } }\noutput { file { path => \"/x\" } }\n"},
                       {"30-old.conf~", "this is not read {"},
                   });
  auto layers = import_logstash(dir.path(), ImportOptions{}, false);
  ASSERT_TRUE(layers) << layers.error().to_string();
  ASSERT_EQ(layer_paths(*layers),
            (std::vector<std::string>{"layers/imported/10-input.toml", "layers/imported/20-filter.toml"}));
  // Instances are listed by key, not in source order: filter stands before input, though the file
  // has them the other way round.
  EXPECT_EQ((*layers)[0].instances,
            (std::vector<std::string>{"filter.grok.grok", "filter.grok.grok-2", "input.file.file"}));
  EXPECT_EQ((*layers)[1].instances,
            (std::vector<std::string>{"filter.grok.grok-3", "filter.grok.main-parser", "output.file.file-2"}));
  EXPECT_EQ(options_of((*layers)[0], "filter.grok.grok-2")["order"], 10);
  // The second file goes on counting: two filters came before, so main-parser gets 2 * 10 = 20 and
  // grok-3, written after it, gets 30.
  EXPECT_EQ(options_of((*layers)[1], "filter.grok.main-parser")["order"], 20);
  EXPECT_EQ(options_of((*layers)[1], "filter.grok.grok-3")["order"], 30);
  // Only the written id is reported; the suffixes of grok-3 and file-2 bring no warning.
  EXPECT_EQ((*layers)[1].warnings,
            (std::vector<std::string>{"filter grok id \"Main Parser\": renamed to \"main-parser\" (ids are [a-z0-9_-], "
                                      "unique; glimmerwick* is reserved)"}));
}

TEST(ImportLogstash, ConditionsIdsAndReservedNames) {
  struct Case {
    const char* name;
    std::string config;
    std::vector<std::string> instances;
    std::vector<std::string> warnings;
  };
  // The lists are complete, so an empty warnings list states that nothing is reported. That
  // matters in the last row: a password given as ${ES_PW} is a reference and passes, while the
  // literal one in the row before is warned about. A reserved plugin name without an id is renamed
  // silently, since no written id changed.
  const Case cases[] = {
      {"input inside a conditional warns once",
       "input { if [a] { stdin { } } }",
       {"input.stdin.stdin"},
       {"input.stdin.stdin: inputs take no condition; [a] dropped"}},
      {"reserved id prefix",
       "output { stdout { id => \"glimmerwick-x\" } }",
       {"output.stdout.c_glimmerwick-x"},
       {"output stdout id \"glimmerwick-x\": renamed to \"c_glimmerwick-x\" (ids are [a-z0-9_-], unique; "
        "glimmerwick* is reserved)"}},
      {"reserved plugin name without id",
       "output { glimmerwick_out { } }",
       {"output.glimmerwick_out.c_glimmerwick_out"},
       {}},
      {"id of punctuation only",
       "output { stdout { id => \"!!\" } }",
       {"output.stdout.stdout"},
       {"output stdout id \"!!\": renamed to \"stdout\" (ids are [a-z0-9_-], unique; glimmerwick* is reserved)"}},
      {"id kept as written", "output { stdout { id => \"main_out\" } }", {"output.stdout.main_out"}, {}},
      {"bad plugin name skipped",
       "filter { My-Plugin { } mutate { } }",
       {"filter.mutate.mutate"},
       {"filter plugin \"My-Plugin\": not a plugin name Glimmerwick keys; skipped"}},
      {"reserved text",
       "filter { mutate { add_tag => \"@{glimmerwick.x}\" } }",
       {"filter.mutate.mutate"},
       {"filter.mutate.mutate: option add_tag holds the reserved text @{glimmerwick"}},
      {"credential in clear",
       "output { elasticsearch { password => \"hunter2\" user => \"x\" } }",
       {"output.elasticsearch.elasticsearch"},
       {"output.elasticsearch.elasticsearch: option password holds a credential in clear: keep it in a Secret"}},
      {"credential reference",
       "output { elasticsearch { password => \"${ES_PW}\" } }",
       {"output.elasticsearch.elasticsearch"},
       {}},
  };
  for (const auto& c : cases) {
    // A fresh state for each row; with a shared one the second row that uses mutate would get
    // mutate-2.
    PipelineImportState state;
    auto layer = import_logstash_pipeline(state, "p.conf", c.config, ImportOptions{}, false);
    ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
    EXPECT_EQ(layer->instances, c.instances) << c.name;
    EXPECT_EQ(layer->warnings, c.warnings) << c.name;
  }
}

TEST(ImportLogstash, WhenAndOrderReplaceSettingsOfThoseNames) {
  PipelineImportState state;
  // The filter stands under no condition, so its when stays "x", but its order of 99 gives way to
  // 0. The null output stands under else if, so its own when of 1 is replaced.
  auto layer = import_logstash_pipeline(state, "p.conf",
                                        "filter { mutate { order => 99 when => \"x\" } }\n"
                                        "output { if [a] { stdout { } } else if [b] { null { when => 1 } } }",
                                        ImportOptions{}, false);
  ASSERT_TRUE(layer) << layer.error().to_string();
  EXPECT_EQ(options_of(*layer, "filter.mutate.mutate"), (Json{{"order", 0}, {"when", "x"}}));
  EXPECT_EQ(options_of(*layer, "output.stdout.stdout"), (Json{{"when", "[a]"}}));
  EXPECT_EQ(options_of(*layer, "output.null.null"), (Json{{"when", "!([a]) and ([b])"}}));
}

TEST(ImportLogstash, Failures) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string want;
    std::optional<std::uint32_t> line;
  };
  const Case cases[] = {
      {"syntax error names file and line", {{"a.conf", "input {\n  stdin {\n}\n"}}, "a.conf: ", 4},
      {"empty file", {{"a.conf", ""}}, "a.conf: no plugins", std::nullopt},
      {"comments only", {{"a.conf", "# nothing\n"}}, "a.conf: no plugins", std::nullopt},
      {"every plugin skipped", {{"a.conf", "filter { Bad { } }"}}, "a.conf: no plugins", std::nullopt},
      {"not UTF-8", {{"a.conf", "input { stdin { tags => \"\xff\" } }"}}, "reading ", std::nullopt},
      {"only backup files", {{"a.conf~", "input { stdin {} }"}}, ": no config files", std::nullopt},
      {"an integer Logstash keeps exactly, past the 64-bit range",
       {{"a.conf", "input {\n  generator {\n    n => 99999999999999999999\n  }\n}\n"}},
       "a.conf: n => 99999999999999999999: an integer past the signed 64-bit range, which Logstash keeps exactly and "
       "a layer cannot hold at line 3, column 5",
       3},
      {"one past the signed range, in a hash of a second plugin",
       {{"a.conf", "input { stdin {} }\nfilter {\n  mutate { add_field => { \"n\" => 9223372036854775808 } }\n}\n"}},
       "a.conf: add_field => 9223372036854775808: an integer past the signed 64-bit range",
       3},
      {"below the signed range, in a codec",
       {{"a.conf", "output {\n  stdout { codec => json { n => [1, -9223372036854775809] } }\n}\n"}},
       "a.conf: codec => -9223372036854775809: an integer past the signed 64-bit range",
       2},
      {"past the range in the first of two plugins",
       {{"a.conf", "input {\n  generator {\n    n => 99999999999999999999\n  }\n  stdin { }\n}\n"}},
       "a.conf: n => 99999999999999999999: an integer past the signed 64-bit range",
       3},
      {"past the range in a hash of the first of two filters",
       {{"a.conf", "filter {\n  mutate { add_field => { \"n\" => 9223372036854775808 } }\n  mutate { }\n}\n"}},
       "a.conf: add_field => 9223372036854775808: an integer past the signed 64-bit range",
       2},
      {"octal past the range",
       {{"a.conf", "input { stdin { mode => 02000000000000000000000 } }\n"}},
       "a.conf: mode => 02000000000000000000000: an integer past the signed 64-bit range",
       1},
      {"a decimal past the range of a double, which Logstash reads as Infinity",
       {{"a.conf", "input {\n  generator {\n    rate => 1" + std::string(400, '0') + ".5\n  }\n}\n"}},
       "a.conf: rate => 1" + std::string(400, '0') +
           ".5: a decimal past the range of a double, which Logstash reads as Infinity and a layer cannot hold at "
           "line 3, column 5",
       3},
      {"a negative one in a codec's array",
       {{"a.conf", "output {\n  stdout { codec => json { n => [1, -" + std::string(310, '9') + ".0] } }\n}\n"}},
       "a.conf: codec => -" + std::string(310, '9') +
           ".0: a decimal past the range of a double, which Logstash reads as -Infinity",
       2},
  };
  for (const auto& c : cases) {
    // A new directory for each row, since the import reads all the config files it finds there.
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layers = import_logstash(dir.path(), ImportOptions{}, false);
    // Every row is checked, whichever fail before it.
    if (layers) {
      ADD_FAILURE() << c.name << ": imported";
      continue;
    }
    EXPECT_NE(layers.error().to_string().find(c.want), std::string::npos)
        << c.name << ": " << layers.error().to_string();
    if (c.line) {
      const auto* parse = layers.error().cause<ImportParseError>();
      ASSERT_NE(parse, nullptr) << c.name;
      EXPECT_EQ(parse->line(), c.line) << c.name;
    }
  }
  TempDir dir;
  auto missing = import_logstash(dir.path() / "nope", ImportOptions{}, false);
  ASSERT_FALSE(missing);
  // rfind with position 0 can match at the start alone, so this tests that the message begins with
  // "reading " and the path that was asked for.
  EXPECT_EQ(missing.error().to_string().rfind("reading " + (dir.path() / "nope").string() + ": ", 0), 0u);
}

// Values at the edge of the range that a layer holds: the largest signed
// integer written in octal, a decimal with a point, which is a double
// however many digits it has, the largest double, and a decimal too small
// for any, which is zero.
TEST(ImportLogstash, ValuesNearThe64BitRangePass) {
  PipelineImportState state;
  auto layer = import_logstash_pipeline(
      state, "p.conf",
      "input { generator { mode => 0777777777777777777777 rate => 99999999999999999999.5 top => " +
          std::to_string(std::numeric_limits<double>::max()) + " tiny => 0." + std::string(400, '0') +
          "1 } stdin { } }",
      ImportOptions{}, false);
  ASSERT_TRUE(layer) << layer.error().to_string();
  const Json options = options_of(*layer, "input.generator.generator");
  EXPECT_EQ(options["mode"], Json(std::uint64_t{9223372036854775807}));
  // At this size neighbouring doubles are thousands apart, so 99999999999999999999.5 rounds to
  // 1e20.
  EXPECT_EQ(options["rate"], Json(1e20));
  EXPECT_TRUE(options["rate"].is_number_float());
  // std::to_string prints the largest double as its full digits with a point and six zeros, so it
  // is read as a decimal and comes back exactly.
  EXPECT_EQ(options["top"], Json(std::numeric_limits<double>::max()));
  // The text is 1e-401, far below the smallest double, about 4.9e-324.
  EXPECT_EQ(options["tiny"], Json(0.0));
}

TEST(ImportLogstash, EscapesFlagChangesStringValues) {
  for (bool escapes : {false, true}) {
    PipelineImportState state;
    // The raw string passes a backslash and a t to the parser. With escapes off both characters
    // stay; with them on they become one tab.
    auto layer = import_logstash_pipeline(state, "p.conf", R"(filter { mutate { add_tag => "a\tb" } })",
                                          ImportOptions{}, escapes);
    ASSERT_TRUE(layer);
    EXPECT_EQ(options_of(*layer, "filter.mutate.mutate")["add_tag"], escapes ? "a\tb" : "a\\tb");
  }
}

// Keys TOML must quote are written quoted, and a leading zero is octal.
TEST(ImportLogstash, KeysWithTabsAndQuotesAndOctalModes) {
  PipelineImportState state;
  auto layer = import_logstash_pipeline(
      state, "p.conf",
      R"(output { file { path => "/x" file_mode => 0640 } } filter { mutate { add_field => { "a\tb" => "1" "it's" => "2" } } })",
      ImportOptions{}, true);
  ASSERT_TRUE(layer) << layer.error().to_string();
  // Escapes are on, so the first key holds a real tab; the second holds an apostrophe. Both must
  // survive being written to TOML and read back.
  EXPECT_EQ(options_of(*layer, "filter.mutate.mutate")["add_field"], (Json{{"a\tb", "1"}, {"it's", "2"}}));
  // 0640 in octal is 6 * 64 + 4 * 8 = 416.
  EXPECT_EQ(options_of(*layer, "output.file.file")["file_mode"], 416);
}

TEST(ImportLogstash, CorpusPipelinesImportWithoutNotes) {
  // These fixtures are held to no warnings at all, and the path list below is exact, so a config
  // file added to the directory has to be added there too.
  auto layers = import_logstash(importer_testdata("logstash/testdata/import"), ImportOptions{}, false);
  ASSERT_TRUE(layers) << layers.error().to_string();
  for (const auto& layer : *layers) {
    EXPECT_EQ(layer.warnings, std::vector<std::string>{}) << layer.source;
    EXPECT_FALSE(layer.instances.empty()) << layer.source;
  }
  EXPECT_EQ(layer_paths(*layers),
            (std::vector<std::string>{"layers/imported/10-beats-input.toml", "layers/imported/20-filters.toml",
                                      "layers/imported/30-outputs.toml"}));
}

}  // namespace
}  // namespace wick
