/*
 * Tests how Hiera data becomes layers: how path templates match, how variables turn into label
 * keys, and what a whole import yields, warns about or refuses. An import test writes hiera.yaml
 * and data files into a temporary directory, imports it and reads the layers back; one test uses a
 * stored corpus instead. The larger tests are tables of input and expected text, and in several of
 * them as_row_asks settles whether a row is refused or imported before its layers are looked into.
 * Warnings arrive in two places, on a layer and on the import, and the tests keep them apart.
 */
#include "importers/hiera/hiera_import.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "core/unicode.h"
#include "importers/hiera/path_template.h"
#include "importers/testing/input_tree.h"
#include "importers/toml_form.h"

namespace wick {
namespace {

// Whether the import went as a row asks: refused with a message holding
// `refusal` (beginning with it, where `at_start`), or, where that is empty,
// imported. The import to look into further, where there is one.
const HieraImport* as_row_asks(const char* name, const Result<HieraImport>& imported, const std::string& refusal,
                               bool at_start) {
  // An empty refusal means success is expected, so a row that leaves the text out is a claim that
  // the import works, not a row without a check.
  if (!refusal.empty()) {
    if (imported) {
      // ADD_FAILURE records the failure and goes on. A fatal ASSERT macro could not stand here,
      // since it returns without a value and this function returns a pointer. It also lets the
      // caller's loop reach its remaining rows.
      ADD_FAILURE() << name << " was imported";
      return nullptr;
    }
    const std::string said = imported.error().to_string();
    // With at_start the message has to begin with the refusal, which also pins that no other file
    // or prefix is named first. Without it the text may stand anywhere, so a row can quote just
    // the part it is about.
    EXPECT_TRUE(at_start ? said.starts_with(refusal) : said.find(refusal) != std::string::npos) << name << ": " << said;
    return nullptr;
  }
  // Here a successful import was wanted. The error text goes into the failure, because the caller
  // sees only a null pointer and moves on to its next row.
  if (!imported) {
    ADD_FAILURE() << name << ": " << imported.error().to_string();
    return nullptr;
  }
  // The pointer leads into the caller's own Result, so that Result has to stay alive while the
  // pointer is used. A call with a temporary Result would leave it dangling.
  return &*imported;
}

// Joins `times` copies of a piece: many("*a", 3) is "*a*a*a", and a count of zero or less gives an
// empty string. The template rows use it to build patterns too long to write out.
std::string many(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(MatchPathTemplate, WildcardsAndVariablesStayWithinOneSegment) {
  struct Case {
    const char* name;
    std::string tmpl;
    std::string path;
    bool want;
    // Variable and text pairs in the order the variables stand in the template. A "*" adds no
    // pair, so a wildcard row that matches expects an empty list.
    std::vector<Capture> captures;
  };
  // The two-variable row fixes which split wins. In "x-y-z.yaml" the first variable takes as
  // little as it can, so a is "x" and b is "y-z"; a greedy match would give "x-y" and "z". An
  // importer that split otherwise would put other values into the selector. The rows with many
  // wildcards fail only at the last characters, ".yml" against ".yaml", after a plain backtracking
  // matcher would have tried a combinatorial number of splits.
  const Case cases[] = {
      {"certname with dots",
       "nodes/%{trusted.certname}.yaml",
       "nodes/web01.example.com.yaml",
       true,
       {{"trusted.certname", "web01.example.com"}}},
      {"no subdirectories", "nodes/%{trusted.certname}.yaml", "nodes/eu/web01.yaml", false, {}},
      {"wildcard", "nodes/*.yaml", "nodes/a.yaml", true, {}},
      {"wildcard never covers a slash", "nodes/*.yaml", "nodes/x/a.yaml", false, {}},
      {"two variables, shortest first", "%{a}-%{b}.yaml", "x-y-z.yaml", true, {{"a", "x"}, {"b", "y-z"}}},
      {"literal only", "common.yaml", "common.yaml", true, {}},
      {"unclosed variable is literal", "x%{a.yaml", "x%{a.yaml", true, {}},
      {"double star is one star", "**.yaml", "a.yaml", true, {}},
      {"variable needs a character", "%{a}.yaml", ".yaml", false, {}},
      // Each of these tries every way to split the text between the
      // wildcards or variables unless places that failed are remembered.
      {"many wildcards in one component", many("*a", 20) + ".yaml", std::string(200, 'a') + ".yml", false, {}},
      {"many variables in one component", many("%{v}", 12) + "x", std::string(100, 'a') + "y", false, {}},
      {"many wildcards that match", many("*a", 20) + ".yaml", std::string(200, 'a') + ".yaml", true, {}},
  };
  for (const auto& c : cases) {
    // A fresh list for each row, so captures from an earlier row can't make a later comparison
    // pass or fail.
    std::vector<Capture> captures;
    EXPECT_EQ(match_path_template(parse_path_template(c.tmpl), c.path, captures), c.want) << c.name;
    // Captures are compared only after a match. What the list holds after a failed match is left
    // open here, so callers should not read it then.
    if (c.want) {
      EXPECT_EQ(captures, c.captures) << c.name;
    }
  }
}

// The key is found by removing the scope in front of the name, such as "::", "facts." or
// "trusted.extensions.", unless the caller's facts name a key for the variable. The host's own
// names, trusted.certname and facts.networking.fqdn, both become "host.name".
TEST(LabelKeyForVariable, FactsPrefixesAndHostName) {
  struct Case {
    const char* variable;
    // Maps a variable to the label key wanted for it, in the same form as
    // HieraImportOptions::facts. An empty map leaves the built-in naming alone at work.
    std::map<std::string, std::string> facts;
    std::string want;
  };
  // Blanks around the variable are dropped before the facts are consulted, and a fact may be
  // spelled with or without the leading "::": both "::datacenter" and "datacenter" are found for
  // %{::datacenter}. "::osFamily" gives "osFamily" here, although an import without facts skips a
  // file under that variable, so the refusal is not this function's doing.
  const Case cases[] = {
      {"::environment", {}, "environment"},
      {"facts.os.family", {}, "os.family"},
      {"trusted.extensions.pp_role", {}, "pp_role"},
      {"facts.networking.fqdn", {}, "host.name"},
      {"trusted.certname", {}, "host.name"},
      {" ::datacenter ", {{"::datacenter", "dc"}}, "dc"},
      {"::datacenter", {{"datacenter", "site"}}, "site"},
      {"::osFamily", {}, "osFamily"},
  };
  for (const auto& c : cases) EXPECT_EQ(label_key_for_variable(c.variable, c.facts), c.want) << c.variable;
}

// Runs a complete environment from the test data and pins order, paths, precedence, selectors,
// tags and both kinds of warnings together. It is the one import test here whose input lives
// outside the source, so a change to those data files shows up here.
TEST(ImportHiera, CorpusEnvironment) {
  HieraImportOptions options;
  // Without this entry %{::datacenter} would be labelled "datacenter"; with it the second layer's
  // selector below uses "dc".
  options.facts = {{"::datacenter", "dc"}};
  auto imported = import_hiera(importer_testdata("hiera/testdata/env"), options);
  ASSERT_TRUE(imported) << imported.error().to_string();
  const auto& layers = imported->layers;
  // A fatal check on purpose: the lines below index layers 0 to 3, which would read past the end
  // if fewer layers came back. It also pins the order, the most specific level first.
  ASSERT_EQ(layer_paths(layers),
            (std::vector<std::string>{"layers/hiera/per-node-data/web01.example.com.toml",
                                      "layers/hiera/per-datacenter/fra.toml",
                                      "layers/hiera/per-os-defaults/debian.toml", "layers/hiera/common/common.toml"}));
  Json node = layer_spec(layers[0]);
  // The bands run from 500 down to 100 though just four layers come out. They are not closed up to
  // the layers present, so a level that yields no layer does not shift the precedence of the
  // levels above it.
  EXPECT_EQ(node["precedence"], 500);
  EXPECT_EQ(layer_spec(layers[1])["precedence"], 400);
  // The selector value is the text the path template captured from the file name, dots included,
  // not the slug used for the layer's path.
  EXPECT_EQ(node["selector"], (Json{{"matchLabels", {{"host.name", "web01.example.com"}}}}));
  // Plugins are listed as kind and plugin name, while the scattered agent settings of a file are
  // gathered into the one instance "settings.agent".
  EXPECT_EQ(layers[0].instances, (std::vector<std::string>{"inputs.nginx", "settings.agent"}));
  EXPECT_EQ(
      layers[0].warnings,
      (std::vector<std::string>{"telegraf::manage_service is not a Telegraf setting the import knows; not imported"}));
  EXPECT_EQ(layer_spec(layers[1])["selector"], (Json{{"matchLabels", {{"dc", "fra"}}}}));
  EXPECT_EQ(layer_spec(layers[1])["tags"], (Json{{"dc", "fra"}, {"region", "eu-central"}}));
  // The value keeps the capital of "Debian" while the same text is lower-cased in the path
  // debian.toml. The selector has to equal the host's label, so it must be taken from the capture
  // before any slug is made.
  EXPECT_EQ(layer_spec(layers[2])["selector"], (Json{{"matchLabels", {{"os.family", "Debian"}}}}));
  Json common = layer_spec(layers[3]);
  EXPECT_EQ(common["precedence"], 100);
  // A level whose path has no variables gets an empty selector object, and the key is still there
  // to compare.
  EXPECT_EQ(common["selector"], Json::object());
  // Settings of the agent keep their kinds: the batch size is a number and the durations stay
  // texts.
  EXPECT_EQ(common["instances"]["settings.agent"]["options"],
            (Json{{"flush_interval", "10s"}, {"interval", "10s"}, {"metric_batch_size", 1000}}));
  // outputs are deep-merged in Puppet, inputs are not.
  EXPECT_EQ(
      imported->warnings,
      (std::vector<std::string>{
          "level \"Secrets\": only yaml_data with path, paths, glob or globs is imported; skipped",
          "telegraf::inputs is set at 3 levels with first-found lookup: in Puppet the most specific one replaces the "
          "others, as layers they add up; remove instances a more specific level drops with ensure = \"absent\""}));
}

// Levels run from the most specific to the most general, as Hiera searches them. With three levels
// the bands are 300, 200 and 100, so adding a level here would move the expected numbers of the
// precedence test. The test of left-out plugin keys shares this hierarchy.
constexpr const char* kThreeLevels =
    "version: 5\nhierarchy:\n"
    "  - name: Per-node data\n    path: nodes/%{trusted.certname}.yaml\n"
    "  - name: Per-datacenter\n    path: dc/%{::datacenter}.yaml\n"
    "  - name: Common\n    path: common.yaml\n";

// Follows one file per level through the import and checks its path, its metadata name, its
// precedence and its selector together, since these are all derived from the level's name, its
// position and the captures.
TEST(ImportHiera, PrecedenceBandsNamesAndSelectors) {
  TempDir dir;
  // telegraf::inputs is set at two levels, which would bring the first-found warning. The
  // lookup_options in fra.yaml ask for a hash merge and so keep the import-wide list empty.
  // common.yaml holds two keys the import doesn't know beside one it does, so a layer still comes
  // out and carries both warnings.
  write_input_tree(
      dir.path(),
      {
          {"hiera.yaml", kThreeLevels},
          {"data/nodes/web01.yaml", "telegraf::inputs:\n  cpu: [{}]\n"},
          {"data/dc/fra.yaml",
           "telegraf::inputs:\n  mem: [{}]\nlookup_options:\n  telegraf::inputs:\n    merge:\n      strategy: hash\n"},
          {"data/common.yaml", "telegraf::interval: 10s\ntelegraf::agent: {}\ntelegraf::secretstores: {}\n"},
      });
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  const auto& layers = imported->layers;
  // Fatal, because the loop below and the warnings check index these three layers.
  ASSERT_EQ(layer_paths(layers),
            (std::vector<std::string>{"layers/hiera/per-node-data/web01.toml", "layers/hiera/per-datacenter/fra.toml",
                                      "layers/hiera/common/common.toml"}));
  struct Want {
    std::string name;
    std::string path;
    int precedence;
    Json selector;
  };
  // A name is "hiera-", the slug of the level, "-" and the slug of the file's stem. The level
  // "Per-node data" with web01.yaml thus gives "hiera-per-node-data-web01", and the path uses the
  // same two slugs as directory and file name.
  const Want wants[] = {
      {"hiera-per-node-data-web01", "layers/hiera/per-node-data/web01.toml", 300,
       Json{{"matchLabels", {{"host.name", "web01"}}}}},
      {"hiera-per-datacenter-fra", "layers/hiera/per-datacenter/fra.toml", 200,
       Json{{"matchLabels", {{"datacenter", "fra"}}}}},
      {"hiera-common-common", "layers/hiera/common/common.toml", 100, Json::object()},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    // The layer is parsed again from its TOML text, so the test checks what would be written to
    // disk and not a structure from inside the import.
    auto doc = read_toml_input("layer", layers[i].content);
    EXPECT_EQ((*doc)["metadata"]["name"], wants[i].name);
    EXPECT_EQ(layers[i].path, wants[i].path);
    EXPECT_EQ((*doc)["spec"]["precedence"], wants[i].precedence);
    EXPECT_EQ((*doc)["spec"]["selector"], wants[i].selector);
  }
  EXPECT_EQ(
      layers[2].warnings,
      (std::vector<std::string>{"telegraf::agent is not a Telegraf setting the import knows; not imported",
                                "telegraf::secretstores is not a Telegraf setting the import knows; not imported"}));
  // A hash merge in any data file silences the levels warning.
  EXPECT_EQ(imported->warnings, std::vector<std::string>{});
}

// A data file whose path variable gives no usable label key can't be given a selector. Importing
// it anyway would apply one group's settings more widely than Puppet does, so it is skipped with a
// warning that tells the user which option supplies the key.
TEST(ImportHiera, VariablesWithoutALabelKeySkipTheFileUnlessAFactNamesOne) {
  TempDir dir;
  // The second level's glob '*.yaml' takes common.yaml alone. It does not reach os/RedHat.yaml,
  // because a star stays within one path segment, so the skipped file can't slip in through the
  // other level.
  write_input_tree(dir.path(), {
                                   {"hiera.yaml",
                                    "version: 5\nhierarchy:\n  - name: os\n    path: os/%{::osFamily}.yaml\n"
                                    "  - name: common\n    glob: '*.yaml'\n"},
                                   {"data/os/RedHat.yaml", "telegraf::inputs:\n  cpu: [{}]\n"},
                                   {"data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"},
                               });
  auto without = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(without) << without.error().to_string();
  EXPECT_EQ(layer_paths(without->layers), (std::vector<std::string>{"layers/hiera/common/common.toml"}));
  EXPECT_EQ(
      without->warnings,
      (std::vector<std::string>{
          "data/os/RedHat.yaml: %{::osFamily} has no label key (use --fact ::osFamily=LABEL); skipped",
          // The skipped file still counts as a level that sets the key.
          "telegraf::inputs is set at 2 levels with first-found lookup: in Puppet the most specific one replaces the "
          "others, as layers they add up; remove instances a more specific level drops with ensure = \"absent\""}));
  // The same tree again, now with a label key given for the variable. The earlier import left the
  // directory as it was, so the only difference is the option.
  HieraImportOptions with;
  with.facts = {{"::osFamily", "os-family"}};
  auto imported = import_hiera(dir.path(), with);
  ASSERT_TRUE(imported);
  EXPECT_EQ(layer_paths(imported->layers),
            (std::vector<std::string>{"layers/hiera/os/redhat.toml", "layers/hiera/common/common.toml"}));
  // The fact supplies the key and the file name supplies the value. "RedHat" keeps its capitals
  // here while the layer's path says redhat.toml.
  EXPECT_EQ(layer_spec(imported->layers[0])["selector"], (Json{{"matchLabels", {{"os-family", "RedHat"}}}}));
}

TEST(ImportHiera, Failures) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    // A part of the message, found anywhere in it. Rows that begin with "reading " leave the path
    // open, since the temporary directory's name differs from run to run.
    std::string want;
  };
  // Positions count from 1 and point at the offending node. In "  x: {since: 2001-12-14}" the date
  // starts at column 14, and in "  x: [{0x1: a, 1: b}]" the second key, the same number as
  // hexadecimal 1, is at column 16. In the alias bomb each list holds ten of the one before: a has
  // 10 items, b 100, and g would unfold to 10,000,000. The UTF-16 row passes its length of 12, as
  // the text contains NUL bytes that would end a C string.
  const Case cases[] = {
      {"no hiera.yaml", {}, "reading "},
      {"hiera.yaml not YAML", {{"hiera.yaml", "version: [5\n"}}, "hiera.yaml: not valid YAML: line "},
      {"version as float",
       {{"hiera.yaml", "version: 5.0\nhierarchy: [{path: a.yaml}]\n"}},
       "hiera.yaml: only Hiera 5 hierarchies are imported"},
      {"version as string",
       {{"hiera.yaml", "version: \"5\"\nhierarchy: [{path: a.yaml}]\n"}},
       "hiera.yaml: only Hiera 5 hierarchies are imported"},
      {"version 3", {{"hiera.yaml", ":backends: [yaml]\n"}}, "hiera.yaml: only Hiera 5 hierarchies are imported"},
      {"empty hierarchy", {{"hiera.yaml", "version: 5\nhierarchy: []\n"}}, "hiera.yaml: no hierarchy"},
      {"no data sets telegraf",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "ntp::servers: [a]\n"}},
       "sets telegraf::*"},
      {"data file not YAML",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"}, {"data/common.yaml", "a: [\n"}},
       "data/common.yaml: not valid YAML: line "},
      {"data file alias bomb",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml",
         "a: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
         "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
         "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\nf: &f [*e, *e, *e, *e, *e, *e, *e, *e, *e, *e]\n"
         "g: [*f, *f, *f, *f, *f, *f, *f, *f, *f, *f]\n"}},
       "data/common.yaml: not valid YAML: "},
      {"data file not UTF-8",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::hostname: \xff\n"}},
       "reading "},
      {"null in the values",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  cpu:\n    - percpu: ~\n"}},
       "data/common.yaml: not representable as TOML: inputs.cpu[0].percpu: null has no TOML form"},
      {"a date Puppet's safe loading refuses",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  x: {since: 2001-12-14}\n"}},
       "data/common.yaml: not valid YAML: line 2, column 14: since: 2001-12-14 is a date to Puppet's loader"},
      {"a date of no calendar, which Puppet's loader tells by its digits",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  x: {since: 2001-02-30}\n"}},
       "data/common.yaml: not valid YAML: line 2, column 14: since: 2001-02-30 is a date to Puppet's loader"},
      {"lookup_options as a list, with which Puppet's lookup fails for every key",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "lookup_options: [telegraf::inputs]\ntelegraf::inputs: {cpu: [{}]}\n"}},
       "data/common.yaml: lookup_options is not a hash, and Puppet's lookup fails for every key with \"value of "
       "lookup_options must be a hash\""},
      {"lookup_options as a text",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "lookup_options: deep\ntelegraf::inputs: {cpu: [{}]}\n"}},
       "data/common.yaml: lookup_options is not a hash"},
      {"convert_to Sensitive, a redacted value to the module",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml",
         "lookup_options:\n  telegraf::inputs: {convert_to: Sensitive}\ntelegraf::inputs: {cpu: [{}]}\n"}},
       "data/common.yaml: lookup_options gives telegraf::inputs convert_to \"Sensitive\", with which Puppet's lookup "
       "hands the module the value converted, not the value a layer holds; remove the option to import the key"},
      {"convert_to Array, in the file of another level",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: n, path: node.yaml}, {name: c, path: common.yaml}]\n"},
        {"data/node.yaml", "lookup_options:\n  telegraf::inputs:\n    convert_to: [Array, true]\n"},
        {"data/common.yaml", "telegraf::inputs: {cpu: [{}]}\n"}},
       "data/node.yaml: lookup_options gives telegraf::inputs convert_to [\"Array\",true]"},
      {"a unique merge, an array to the module",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml",
         "lookup_options:\n  telegraf::hostname: {merge: unique}\ntelegraf::inputs: {cpu: [{}]}\ntelegraf::hostname: "
         "h\n"}},
       "data/common.yaml: lookup_options gives telegraf::hostname merge \"unique\", with which Puppet's lookup hands "
       "the module an array of the values it finds on every level"},
      {"a unique merge by its strategy",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml",
         "lookup_options:\n  telegraf::inputs:\n    merge: {strategy: unique}\n"
         "telegraf::inputs: {cpu: [{}]}\n"}},
       "data/common.yaml: lookup_options gives telegraf::inputs merge {\"strategy\":\"unique\"}"},
      {"a Ruby symbol under a telegraf key, which Puppet's lookup refuses",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  x: {s: !ruby/symbol foo}\n"}},
       "data/common.yaml: line 2, column 10: s: foo is a Ruby symbol to Puppet's loader, which Puppet's lookup "
       "refuses as a value; write it in quotes"},
      {"a plain Ruby symbol",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs: {cpu: [{}]}\ntelegraf::hostname: :web\n"}},
       "data/common.yaml: line 2, column 21: telegraf::hostname: :web is a Ruby symbol"},
      {"a boolean key below the top, which Puppet's lookup refuses",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  x: [{yes: a}]\n"}},
       "data/common.yaml: line 2, column 8: the key \"yes\" is the boolean true to Puppet's loader"},
      {"a date key, which Puppet's loader refuses",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  x: [{2024-01-31: a}]\n"}},
       "data/common.yaml: not valid YAML: line 2, column 8: the key \"2024-01-31\" is a date to Puppet's loader"},
      {"a Ruby class's tag under another key, which makes the file fail to load",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs: {cpu: [{}]}\nprofile::match: !ruby/regexp /^web/\n"}},
       "data/common.yaml: not valid YAML: line 2, column 17: profile::match: the tag !ruby/regexp asks Puppet's "
       "loader for a Ruby object, which its safe loading refuses; write the value without it"},
      {"a symbol key and the same key as text",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", ":telegraf::inputs: {cpu: [{}]}\ntelegraf::inputs: {mem: [{}]}\n"}},
       "data/common.yaml: not valid YAML: line 2, column 1: duplicate key \"telegraf::inputs\""},
      {"two spellings of one key",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  x: [{0x1: a, 1: b}]\n"}},
       "data/common.yaml: not valid YAML: line 2, column 16: duplicate key \"1\""},
      {"an !!omap entry of two keys",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs: !!omap [{x: [{}], y: [{}]}]\n"}},
       "data/common.yaml: not valid YAML: line 1, column 27: an entry of an !!omap is a mapping of one key"},
      {"every value set interpolated",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::hostname: '%{facts.networking.fqdn}'\n"}},
       "sets telegraf::* that is imported: data/common.yaml: telegraf::hostname holds the interpolation "
       "%{facts.networking.fqdn}, which Hiera fills in as it looks the key up for a host; not imported"},
      {"a null key",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  ~: {}\n"}},
       "data/common.yaml: not valid YAML: line 2, column 3: the key \"~\" is null"},
      {"a data file whose aliases repeat a text 10,000 times",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", text_repeated_through_aliases(10000, 4)}},
       "data/common.yaml: not valid YAML: line 3, column 55: at the alias *l1, aliases repeat more than 1048576 bytes"},
      {"a data file in UTF-16, which Puppet reads as UTF-8",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", std::string("\xFF\xFEt\0:\0 \0{\0}\0", 12)}},
       "common.yaml: UTF-16 text (by its byte order mark); save it as UTF-8"},
      {"inputs as a sequence only",
       {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
        {"data/common.yaml", "telegraf::inputs: [cpu]\n"}},
       "data/common.yaml: no plugins, [agent] or [global_tags]"},
  };
  for (const auto& c : cases) {
    // Made inside the loop, so a data file from one row can't turn a later row's failure into
    // another one.
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    // Default options throughout: no row depends on a fact, an owner or a prefix.
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    // Every row is checked, whichever fail before it.
    as_row_asks(c.name, imported, c.want, false);
  }
}

// Lookup options that leave what a lookup of the keys the import writes
// hands the module as the data files hold it.
TEST(ImportHiera, LookupOptionsThatLeaveTheValuesAlone) {
  // The hostname is interpolated from a fact and therefore left out of the layer, which makes
  // telegraf::inputs the one key whose lookup options can matter.
  const std::string data = "telegraf::inputs: {cpu: [{}]}\ntelegraf::hostname: '%{facts.networking.fqdn}'\n";
  // Options may be null, empty, for a key no layer holds, or of a kind that doesn't change the
  // value. A text in place of the options hash, "deep", is harmless because it doesn't contain the
  // word merge; the next test shows that the text "merge" is taken for a strategy and fails the
  // lookup.
  for (const std::string lookup_options :
       {"lookup_options: ~\n", "lookup_options: {}\n", "lookup_options:\n  telegraf::inputs: {merge: deep}\n",
        "lookup_options:\n  telegraf::outputs: {convert_to: Sensitive}\n",
        "lookup_options:\n  profile::ntp: {merge: unique}\n",
        // The key is left out: a lookup fills it in for each host.
        "lookup_options:\n  telegraf::hostname: {convert_to: Sensitive}\n",
        "lookup_options:\n  telegraf::inputs: deep\n"}) {
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
                                  {"data/common.yaml", lookup_options + data}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    // Fatal, so the first options text that is refused ends the test, and the text is printed in
    // front of the error to tell which one it was.
    ASSERT_TRUE(imported) << lookup_options << imported.error().to_string();
    EXPECT_TRUE(layer_spec(imported->layers[0])["instances"].contains("inputs.cpu")) << lookup_options;
  }
}

// lookup_options as Puppet's lookup applies them, for a host that reads
// every level: the options under a key's own name, else those of the first
// pattern that matches it, each as the uppermost level that gives that
// name writes them. The import is refused where the lookup of a key a
// layer holds fails or hands the module another value.
TEST(ImportHiera, LookupOptionsAsTheLookupAppliesThem) {
  // The first level is read only by the host named in the file, while defaults.yaml and
  // common.yaml are read by every host. Rows put the same options into one or the other to show
  // that an entry some hosts don't see can't hide what the rest are given.
  const std::string hiera =
      "version: 5\nhierarchy:\n  - {name: Node, path: 'nodes/%{trusted.certname}.yaml'}\n"
      "  - {name: Defaults, path: defaults.yaml}\n  - {name: Common, path: common.yaml}\n";
  // The four values are a hash, a text, an integer and a boolean on purpose. A convert_to is
  // harmless only where it names the kind the value already has, so String is fine for the
  // hostname and refused for the interval, which is the number 10.
  const std::string data =
      "telegraf::inputs: {cpu: [{}]}\ntelegraf::hostname: h\ntelegraf::interval: 10\ntelegraf::debug: true\n";
  // Fragments shared by the rows. Each refusal names the file that wrote the options, the key they
  // hit and the reason, and the rows put these parts together.
  const std::string gives = "data/common.yaml: lookup_options gives ";
  const std::string fails = ", with which Puppet's lookup of the key fails (";
  // Only the start of the warning. Its length is also used below to cut the real warning, so
  // changing this text changes what is compared.
  const std::string set_twice = "telegraf::inputs is set at 2 levels with first-found lookup";
  struct Case {
    const char* name;
    // Written behind "lookup_options:" and two blanks, so a row with several entries starts its
    // further lines with two blanks itself to stay at the same depth.
    std::string common;         // lookup_options of common.yaml
    // The defaults let a row stop at the first field it doesn't need. A row with common alone
    // claims that the import succeeds and warns of nothing about several levels.
    std::string defaults = "";  // defaults.yaml, read by every host
    std::string node = "";      // nodes/web01.yaml
    std::string refusal = "";   // a part of it; none where imported
    std::vector<std::string> warnings = {};
  };
  // Two pairs show the rules best. With convert_to Array in common.yaml, a merge for the same key
  // in defaults.yaml replaces those options whole and the import goes through; the same merge in
  // nodes/web01.yaml covers one host only, so the conversion still reaches others and is refused.
  // A knockout prefix "--" is refused where a value actually begins with it, as cpu: '--' does,
  // and accepted where none does. The key's own name beats a pattern even when the pattern stands
  // at an upper level.
  const Case cases[] = {
      // Options with which the lookup fails.
      {"an unknown strategy", "telegraf::inputs: {merge: foo}", "", "",
       gives + "telegraf::inputs merge \"foo\"" + fails + "Unknown merge strategy: 'foo')"},
      {"a strategy in capitals", "telegraf::inputs: {merge: Deep}", "", "", fails + "Unknown merge strategy: 'Deep')"},
      {"a strategy in a list", "telegraf::inputs: {merge: [unique]}", "", "",
       gives + "telegraf::inputs merge [\"unique\"]" + fails + "Unknown merge strategy: '[\"unique\"]')"},
      {"an unknown strategy in a hash", "telegraf::inputs: {merge: {strategy: bogus}}", "", "",
       fails + "Unknown merge strategy: 'bogus')"},
      {"a merge hash without a strategy", "telegraf::inputs: {merge: {knockout_prefix: x}}", "", "",
       fails + "The hash given as 'merge' must contain the name of a strategy in string form for the key 'strategy')"},
      {"a misspelt merge option", "telegraf::inputs: {merge: {strategy: deep, knockout_prefx: x}}", "", "",
       fails + "The merge options has wrong type, unrecognized key 'knockout_prefx')"},
      {"a deep merge's option on a first-found lookup",
       "telegraf::inputs: {merge: {strategy: first, knockout_prefix: x}}", "", "",
       fails + "The merge options has wrong type, unrecognized key 'knockout_prefix')"},
      {"a merge option of the wrong kind", "telegraf::inputs: {merge: {strategy: deep, merge_debug: 'yes'}}", "", "",
       fails + "The merge options has wrong type, entry 'merge_debug' expects a value of type Undef or Boolean)"},
      {"options as a text that names merge", "telegraf::inputs: merge", "", "",
       gives + "telegraf::inputs the options \"merge\"" + fails + "Unknown merge strategy: 'merge')"},
      {"options as a list", "telegraf::inputs: [merge]", "", "", gives + "telegraf::inputs the options [\"merge\"]"},
      {"options as true", "telegraf::inputs: true", "", "", gives + "telegraf::inputs the options true"},
      // The module looks up every key of its own, set or not: options its
      // lookup fails on fail the catalog, whatever the layers hold.
      {"an unknown strategy for a key no file sets", "telegraf::global_tags: {merge: foo}", "", "",
       gives + "telegraf::global_tags merge \"foo\"" + fails + "Unknown merge strategy: 'foo')"},
      {"a misspelt option by a pattern matching only keys no file sets",
       "'^telegraf::g': {merge: {strategy: deep, knockout_prefx: x}}", "", "",
       gives + "telegraf::global_tags (by the pattern \"^telegraf::g\")"},
      {"a unique merge of a key no file sets", "telegraf::global_tags: {merge: unique}", "", "", ""},
      {"a pattern that is no regular expression", "'^telegraf::(': {merge: deep}", "", "",
       "data/common.yaml: lookup_options key \"^telegraf::(\" is no regular expression Ruby reads (end pattern with "
       "unmatched parenthesis), and Puppet's lookup fails for every key"},
      {"a pattern that is no regular expression, for one host", "", "", "lookup_options:\n  '^profile::[': {}\n",
       "data/nodes/web01.yaml: lookup_options key \"^profile::[\" is no regular expression Ruby reads (premature "
       "end of char-class)"},
      {"a pattern Ruby reads otherwise", "'^telegraf::(?i)IN': {merge: deep}", "", "",
       "data/common.yaml: lookup_options key \"^telegraf::(?i)IN\" is a regular expression this import does not "
       "read as Ruby does"},
      {"null lookup_options merged with another file's", "telegraf::inputs: {merge: deep}", "", "lookup_options: ~\n",
       "data/nodes/web01.yaml: lookup_options is null, and Puppet's lookup, which merges it with those of "
       "data/common.yaml, fails for every key"},
      // Options that change the value the module is handed.
      {"a pattern's conversion", "'^telegraf::.*': {convert_to: Array}", "", "",
       gives +
           "telegraf::debug (by the pattern \"^telegraf::.*\") convert_to \"Array\", with which Puppet's lookup hands "
           "the module the value converted"},
      {"a pattern's unique merge", "'^telegraf::in': {merge: unique}", "", "",
       gives + "telegraf::inputs (by the pattern \"^telegraf::in\") merge \"unique\""},
      {"a pattern of classes and repetitions", "'^telegraf::in[a-z]*s$': {convert_to: Array}", "", "",
       gives + "telegraf::inputs (by the pattern \"^telegraf::in[a-z]*s$\") convert_to \"Array\""},
      {"a key Hiera interpolates", "'telegraf::%{}inputs': {convert_to: Array}", "", "",
       gives + "telegraf::inputs convert_to \"Array\""},
      {"a merge Hiera interpolates", "telegraf::inputs: {merge: '%{literal(\"unique\")}'}", "", "",
       gives + "telegraf::inputs merge \"unique\""},
      {"a conversion to text of a number", "telegraf::interval: {convert_to: String}", "", "",
       gives + "telegraf::interval convert_to \"String\""},
      {"a lower level's conversion, a host's upper level giving the key no options",
       "telegraf::inputs: {convert_to: Array}", "", "lookup_options:\n  telegraf::inputs: {merge: deep}\n",
       gives + "telegraf::inputs convert_to \"Array\""},
      {"a deep merge that knocks out, of a key two levels set",
       "telegraf::inputs: {merge: {strategy: deep, knockout_prefix: '--'}}",
       "telegraf::inputs: {cpu: '--', mem: [{}]}\n", "",
       gives + "telegraf::inputs merge {\"knockout_prefix\":\"--\",\"strategy\":\"deep\"}, with which Puppet's lookup "
               "hands the module the values of the levels merged otherwise than layers add up"},
      {"two patterns of one file", "'^telegraf::inp': {merge: deep}\n  '^telegraf::inputs': {convert_to: Hash}", "", "",
       "data/common.yaml: lookup_options gives telegraf::inputs the options of two patterns"},
      {"a key a host's fact names", "'telegraf::%{facts.section}': {convert_to: Array}", "", "",
       "data/common.yaml: lookup_options holds the interpolation %{facts.section}"},
      // Options that leave the value as it is.
      {"conversions to the kinds the values have",
       "telegraf::inputs: {convert_to: Hash}\n  telegraf::hostname: {convert_to: [String]}\n"
       "  telegraf::interval: {convert_to: Integer}\n  telegraf::debug: {convert_to: Boolean}"},
      {"a pattern's conversion to the kind the value has", "'^telegraf::in[a-z]*s$': {convert_to: Hash}"},
      {"a pattern that matches no key the import writes", "'^telegraf::(outputs|secretstores)': {merge: unique}"},
      {"options that leave the merge as it is",
       "telegraf::inputs: {merge: {strategy: deep, knockout_prefix: x, merge_debug: true}, bogus: 1}\n"
       "  telegraf::hostname: {merge: ~}\n  telegraf::interval: {merge: first}\n  telegraf::debug: {}"},
      {"options under the key's own name before a pattern's",
       "telegraf::inputs: {merge: deep}\n  '^telegraf::inputs': {convert_to: Array}"},
      {"the upper level's options whole", "telegraf::inputs: {convert_to: Array}",
       "lookup_options:\n  telegraf::inputs: {merge: deep}\n"},
      {"the key's own options at a lower level before an upper level's pattern", "telegraf::inputs: {merge: deep}",
       "lookup_options:\n  '^telegraf::inputs': {convert_to: Array}\n"},
      {"a key whose options are false, which a pattern's then give",
       "telegraf::inputs: false\n  '^telegraf::inputs':"
       " {convert_to: Hash}"},
      {"a key another host's fact names", "'profile::%{facts.role}': {convert_to: Array}"},
      {"a deep merge of a key two levels set", "telegraf::inputs: {merge: deep}", "telegraf::inputs: {mem: [{}]}\n"},
      {"a deep merge with a knockout prefix no value begins with",
       "telegraf::inputs: {merge: {strategy: deep, knockout_prefix: '--'}}", "telegraf::inputs: {mem: [{}]}\n"},
      {"the upper level's first-found lookup of a key two levels set",
       "telegraf::inputs: {merge: deep}",
       "lookup_options:\n  telegraf::inputs: {merge: first}\ntelegraf::inputs: {mem: [{}]}\n",
       "",
       "",
       {set_twice}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The lookup_options block is left out altogether when the row gives none, as an empty one
    // would be null, and null is a case of its own: merged with another file's options it fails
    // the lookup.
    std::map<std::string, std::string> files = {
        {"hiera.yaml", hiera},
        {"data/common.yaml", (c.common.empty() ? "" : "lookup_options:\n  " + c.common + "\n") + data}};
    // A file is written only when the row has text for it, because these rows mean an absent file,
    // not an empty one.
    if (!c.defaults.empty()) files["data/defaults.yaml"] = c.defaults;
    if (!c.node.empty()) files["data/nodes/web01.yaml"] = c.node;
    write_input_tree(dir.path(), files);
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    // A null pointer stands for a refusal that was wanted as well as for a failure already
    // recorded. In neither case is there an import whose warnings could be read.
    if (as_row_asks(c.name, imported, c.refusal, false) == nullptr) continue;
    // Keeps only warnings about the number of levels that set telegraf::inputs, cut to the length
    // of set_twice. Other warnings of a row are ignored, but a count other than 2 would still
    // differ from the expected text. Rows with a deep merge expect an empty list, which shows that
    // the merge silences the warning.
    std::vector<std::string> warned;
    for (const std::string& warning : imported->warnings) {
      if (warning.starts_with("telegraf::inputs is set at")) warned.push_back(warning.substr(0, set_twice.size()));
    }
    EXPECT_EQ(warned, c.warnings) << c.name;
  }
}

// Psych reads most of its Ruby tags by the node's kind, and the lookup
// hands on what it read.
TEST(ImportHiera, RubyTagsPsychReadsByTheNodesKind) {
  TempDir dir;
  // inputs is a mapping tagged as an array, and cpu is a sequence tagged as an object; both are
  // expected to come out by their shape. The scalars show the same for texts.
  write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
                                {"data/common.yaml",
                                 "telegraf::inputs: !ruby/array\n  cpu: !ruby/object:Set [{percpu: true}]\n"
                                 "telegraf::global_tags: {dc: !ruby/object:Foo fra, n: !ruby/array '0x1F'}\n"}});
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  const Json spec = layer_spec(imported->layers[0]);
  EXPECT_EQ(spec["instances"]["inputs.cpu"]["options"], (Json{{"percpu", true}})) << spec.dump();
  // The quoted '0x1F' comes back as 31: under this tag the scalar is read as a number in spite of
  // its quotes, 1 times 16 plus 15, and a global tag then holds it as text.
  EXPECT_EQ(spec["tags"], (Json{{"dc", "fra"}, {"n", "31"}}));
}

// A level sets a plugin key in Puppet whatever the import makes of its
// value, so one whose value is left out still counts among the levels that
// set it; a level that sets another key does not.
TEST(ImportHiera, ALevelWhosePluginKeyIsLeftOutStillSetsIt) {
  struct Case {
    const char* name;
    std::string node;  // data/nodes/web01.yaml
    std::vector<std::string> warnings;
  };
  // The warning gives the place inside the value, cpu[0].a, since a plugin tree can be large and
  // the whole key is dropped for one token in it.
  const std::string filled =
      "data/nodes/web01.yaml: telegraf::inputs holds the interpolation %{facts.x} (at cpu[0].a), which Hiera fills in "
      "as it looks the key up for a host; not imported";
  const std::string two_levels =
      "telegraf::inputs is set at 2 levels with first-found lookup: in Puppet the most specific one replaces the "
      "others, as layers they add up; remove instances a more specific level drops with ensure = \"absent\"";
  // common.yaml sets telegraf::inputs in every row, so the count depends on the node file alone.
  // In the second row that file has nothing left to import and its key is still counted; in the
  // last row it sets another key, one level remains and no warning is due.
  const Case cases[] = {
      {"left out beside another key",
       "telegraf::inputs: {cpu: [{a: '%{facts.x}'}]}\ntelegraf::interval: 10s\n",
       {filled, two_levels}},
      {"left out, the file's only key", "telegraf::inputs: {cpu: [{a: '%{facts.x}'}]}\n", {filled, two_levels}},
      {"imported", "telegraf::inputs: {cpu: [{}]}\n", {two_levels}},
      {"not set", "telegraf::interval: 10s\n", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", kThreeLevels},
                                  {"data/nodes/web01.yaml", c.node},
                                  {"data/common.yaml", "telegraf::inputs: {mem: [{}]}\n"}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    ASSERT_TRUE(imported) << c.name << ": " << imported.error().to_string();
    // Compared as a whole list: the warning about the left-out value comes before the one about
    // the levels, and nothing else may be added.
    EXPECT_EQ(imported->warnings, c.warnings) << c.name;
  }
}

// A data file's layer is named after its stem's slug: one of punctuation
// alone takes "data", and a slug of up to 200 characters is kept whole.
TEST(ImportHiera, DataFileNames) {
  // Exactly at the limit, and below one character over it. The two use different letters so that a
  // result can't be mistaken for the other's.
  const std::string long_stem(200, 'a');
  const std::string longer_stem(201, 'b');
  struct Case {
    std::string file;
    std::string path;  // the layer's path, empty where the test looks at its length
  };
  // The last row leaves its path empty, as it ends in hash digits; the checks after the loop's
  // `continue` look at its length and beginning instead.
  const Case cases[] = {
      {"+++.yaml", "layers/hiera/common/data.toml"},
      {"-_-.yml", "layers/hiera/common/data.toml"},
      {long_stem + ".yaml", "layers/hiera/common/" + long_stem + ".toml"},
      {longer_stem + ".yaml", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The glob takes both endings: in ".yaml" the second star covers the "a", and in ".yml" it
    // covers nothing, so a wildcard may be empty.
    write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: Common, glob: '*.y*ml'}]\n"},
                                  {"data/" + c.file, "telegraf::inputs: {cpu: [{}]}\n"}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    ASSERT_TRUE(imported) << c.file << ": " << imported.error().to_string();
    ASSERT_EQ(imported->layers.size(), 1u) << c.file;
    const std::string& path = imported->layers[0].path;
    if (!c.path.empty()) {
      EXPECT_EQ(path, c.path);
      continue;
    }
    // Cut to 191 characters, a '-' and 8 hex digits of the name's hash.
    const std::string stem = path.substr(std::string("layers/hiera/common/").size());
    // The text taken from the path still has its ending, so the size wanted is 200 plus the 5
    // characters of ".toml". The 200 are 191 kept letters, the "-" and 8 digits, which puts a cut
    // slug at the same length as the longest whole one.
    EXPECT_EQ(stem.size(), 200 + std::string(".toml").size()) << path;
    EXPECT_TRUE(stem.starts_with(std::string(191, 'b') + "-")) << path;
  }
  TempDir dir;
  write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: Common, glob: '*.yaml'}]\n"},
                                {"data/+++.yaml", "telegraf::inputs: {cpu: [{}]}\n"}});
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  EXPECT_EQ(read_toml_input("layer", imported->layers[0].content)->at("metadata").at("name"), "hiera-common-data");
}

// A level's name of 200 characters keeps its whole slug as the directory of
// its layers; one longer is cut as any long slug is.
TEST(ImportHiera, LevelNamesOfTwoHundredCharacters) {
  for (std::size_t size : {200u, 201u}) {
    const std::string level(size, 'l');
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: " + level + ", path: common.yaml}]\n"},
                                  {"data/common.yaml", "telegraf::inputs: {cpu: [{}]}\n"}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    ASSERT_TRUE(imported) << imported.error().to_string();
    const std::string& path = imported->layers[0].path;
    // Takes what lies between the prefix and the last slash. "layers/hiera/" has 13 characters, so
    // with a directory of 200 the last slash stands at index 213 and the length is 213 - 13 = 200.
    // A longer prefix would need both numbers changed.
    const std::string directory = path.substr(std::string("layers/hiera/").size(), path.rfind('/') - 13);
    if (size == 200) {
      EXPECT_EQ(directory, level);
    } else {
      // The cut slug is again 200 characters long, not 201. The hash digits aren't compared, only
      // the kept letters and the "-" in front of them.
      EXPECT_EQ(directory.size(), 200u) << path;
      EXPECT_TRUE(directory.starts_with(std::string(191, 'l') + "-")) << path;
    }
  }
}

// The levels "A" and "a" both have the slug "a", and each holds a file n.yaml. Without a check for
// paths already taken, the second layer would have the first one's path and replace it when
// written.
TEST(ImportHiera, SlugClashesInOneImportAreRenamedNotOverwritten) {
  TempDir dir;
  write_input_tree(
      dir.path(),
      {
          {"hiera.yaml",
           "version: 5\nhierarchy:\n  - name: A\n    glob: 'x/*.yaml'\n  - name: a\n    glob: 'y/*.yaml'\n"},
          {"data/x/n.yaml", "telegraf::inputs: {cpu: [{}]}\n"},
          {"data/y/n.yaml", "telegraf::inputs: {mem: [{}]}\n"},
      });
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  // The layer met first, that of the upper level, keeps its plain name and the later one gets
  // "-2". Names therefore depend on the order of the hierarchy.
  EXPECT_EQ(layer_paths(imported->layers),
            (std::vector<std::string>{"layers/hiera/a/n.toml", "layers/hiera/a/n-2.toml"}));
}

// Puppet reads Hiera data as YAML 1.1: yes is true, 1_000 a thousand, 0755
// octal, and merge keys merge. A form its loader's versions read
// differently stays text, with a warning naming the file.
TEST(ImportHiera, DataIsTypedAsPuppetReadsIt) {
  TempDir dir;
  // The last key, other::setting, has a base 60 form like flush_jitter but isn't imported. It is
  // there to show that no warning is raised for values that don't reach a layer.
  write_input_tree(dir.path(), {
                                   {"hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n"},
                                   {"data/common.yaml",
                                    "defaults: &defaults {percpu: no, totalcpu: On}\n"
                                    "telegraf::round_interval: yes\n"
                                    "telegraf::metric_batch_size: 1_000\n"
                                    "telegraf::logfile: 0755\n"
                                    "telegraf::flush_jitter: 1:20\n"
                                    "telegraf::hostname: y\n"
                                    "telegraf::global_tags: {ver: 1.1}\n"
                                    "telegraf::inputs:\n  cpu:\n    - <<: *defaults\n      percpu: true\n"
                                    "other::setting: 1:30\n"},
                               });
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  ASSERT_EQ(imported->layers.size(), 1u);
  Json spec = layer_spec(imported->layers[0]);
  // 0755 is octal, 7 times 64 plus 5 times 8 plus 5, which is 493. "1:20" would be 80 in base 60
  // and stays text, and "y" stays text too, though "yes" is a boolean.
  EXPECT_EQ(spec["instances"]["settings.agent"]["options"], (Json{{"round_interval", true},
                                                                  {"metric_batch_size", 1000},
                                                                  {"logfile", 493},
                                                                  {"flush_jitter", "1:20"},
                                                                  {"hostname", "y"}}));
  // The merged defaults say percpu is no and totalcpu is On. The mapping's own percpu: true wins
  // over the merged one, and totalcpu comes through as true.
  EXPECT_EQ(spec["instances"]["inputs.cpu"]["options"], (Json{{"percpu", true}, {"totalcpu", true}}));
  // 1.1 is a number to the loader, but a tag's value is a text in the layer.
  EXPECT_EQ(spec["tags"], (Json{{"ver", "1.1"}}));
  // Column 25 is where the value starts: the key telegraf::flush_jitter has 22 characters, then
  // come the colon and a blank. The warning names the place in the file so that the user can look
  // at the original spelling.
  EXPECT_EQ(imported->layers[0].warnings,
            (std::vector<std::string>{"data/common.yaml: line 5, column 25: telegraf::flush_jitter: 1:20 is kept as "
                                      "text: Puppet's loader reads it as a number in base 60; check it"}));
}

// A value Puppet's loader may read otherwise is warned about under the key
// that imports it, however it gets there: directly, merged, or through an
// alias of a mapping.
TEST(ImportHiera, ValuesReachedThroughAMergeOrAnAliasAreWarnedAbout) {
  TempDir dir;
  // exec copies the entries through a merge key and mem uses the anchored mapping itself, which
  // are two different ways for one value to end up in a layer.
  write_input_tree(dir.path(), {
                                   {"hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n"},
                                   {"data/common.yaml",
                                    "extra::base: &b\n  t: 12:30:00\n  n: 1,000\n  f: .5\n"
                                    "telegraf::inputs:\n  exec: [{<<: *b}]\n  mem: [*b]\n"},
                               });
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  ASSERT_EQ(imported->layers.size(), 1u);
  // What both plugins are expected to hold: the three values as written. Read in base 60, 12:30:00
  // would be 45000, so turning it into a number would lose the original text.
  const Json kept = Json{{"f", ".5"}, {"n", "1,000"}, {"t", "12:30:00"}};
  EXPECT_EQ(layer_spec(imported->layers[0])["instances"]["inputs.exec"]["options"], kept);
  EXPECT_EQ(layer_spec(imported->layers[0])["instances"]["inputs.mem"]["options"], kept);
  // Three warnings for six places in the layer: a value reached twice is reported once, at the
  // line where it is written and not at the alias or the merge.
  EXPECT_EQ(imported->layers[0].warnings,
            (std::vector<std::string>{
                "data/common.yaml: line 2, column 6: t: 12:30:00 is kept as text: Puppet's loader reads it as a "
                "number in base 60; check it",
                "data/common.yaml: line 3, column 6: n: 1,000 is kept as text: YAML 1.1 loaders read this form "
                "differently; check it",
                "data/common.yaml: line 4, column 6: f: .5 is kept as text: YAML 1.1 loaders read this form "
                "differently; check it"}));
}

// A value Hiera interpolates as it looks the key up, from the host's facts
// or other keys, is left out whole with a warning naming the file, the key
// and the token; the forms that read alike on every host are resolved:
// %{literal('%')} is "%", %{} and %{::} are empty. Keys are interpolated
// as values are, and a "%{" without "}" is text.
TEST(ImportHiera, InterpolationsAreResolvedOrLeftOut) {
  struct Case {
    const char* name;
    // The plugin written before it gives the layer something to hold even when the row's own key
    // is left out; an import with nothing left to write is refused.
    std::string data;     // with telegraf::inputs: {cpu: [{}]} before it
    Json agent;           // the agent's options, null for none
    Json tags;            // the layer's tags, null for none
    std::string warning;  // the import-wide warning, or empty
  };
  // File prefix and ending common to the warnings below. The part between them names the key, the
  // token as written and, for nested values, the place in parentheses.
  const std::string at = "data/common.yaml: ";
  const std::string fills = ", which Hiera fills in as it looks the key up for a host; not imported";
  // In the first literal row "100%{literal('%')} %{ literal("%") }" gives "100% %", the four empty
  // forms add nothing, and "x" closes it: "100% %x". A resolved literal is not scanned again, so
  // "%{literal('%')}{facts.x}" ends as the text "%{facts.x}" and not as an interpolation. Where
  // the call stands on a line of its own inside the braces, the other line is ignored, so the two
  // tokens give "c" and "d".
  const Case cases[] = {
      {"a fact", "telegraf::hostname: '%{facts.networking.fqdn}'\ntelegraf::interval: 10s\n", Json{{"interval", "10s"}},
       nullptr, at + "telegraf::hostname holds the interpolation %{facts.networking.fqdn}" + fills},
      {"a top-scope variable among the global tags", "telegraf::global_tags: {team: a, dc: 'dc-%{::datacenter}'}\n",
       nullptr, nullptr, at + "telegraf::global_tags holds the interpolation %{::datacenter} (at dc)" + fills},
      {"a lookup deep in a plugin",
       "telegraf::outputs:\n  file:\n    - files: [stdout, \"%{lookup('profile::role')}.out\"]\n", nullptr, nullptr,
       at + "telegraf::outputs holds the interpolation %{lookup('profile::role')} (at file[0].files[1])" + fills},
      {"an alias", "telegraf::interval: \"%{alias('common::interval')}\"\n", nullptr, nullptr,
       at + "telegraf::interval holds the interpolation %{alias('common::interval')}" + fills},
      {"literal percent signs and empty interpolations",
       "telegraf::hostname: \"100%{literal('%')} %{ literal(\\\"%\\\") }%{}%{::}%{''}%{\\\"::\\\"}x\"\n",
       Json{{"hostname", "100% %x"}}, nullptr, ""},
      {"a literal is not read again", "telegraf::hostname: \"%{literal('%')}{facts.x}\"\n",
       Json{{"hostname", "%{facts.x}"}}, nullptr, ""},
      {"an interpolation without its brace is text", "telegraf::hostname: a%{x\n", Json{{"hostname", "a%{x"}}, nullptr,
       ""},
      {"a key interpolated", "telegraf::global_tags: {'dc-%{x}': a, team: b}\n", nullptr, nullptr,
       at + "telegraf::global_tags holds the interpolation %{x} (at \"dc-%{x}\")" + fills},
      {"a literal in a key", "telegraf::global_tags: {\"%{literal('%')}k\": a}\n", nullptr, Json{{"%k", "a"}}, ""},
      {"other keys are not read", "profile::x: '%{facts.y}'\nprofile::s: :sym\n", nullptr, nullptr, ""},
      // Hiera's pattern of a method call stands at the ends of any line of
      // the expression, and what it quotes may hold a line feed.
      {"a literal holding a line feed", "telegraf::hostname: \"%{literal('a\\nb')}\"\n", Json{{"hostname", "a\nb"}},
       nullptr, ""},
      {"a call on a line of its own", "telegraf::hostname: \"%{x\\nliteral('c')}%{literal('d')\\ny}\"\n",
       Json{{"hostname", "cd"}}, nullptr, ""},
      {"a literal holding the other quote", "telegraf::hostname: \"%{literal(\\\"g'h\\\")}\"\n",
       Json{{"hostname", "g'h"}}, nullptr, ""},
      // Ruby's strip takes NUL characters off an expression's ends.
      {"NUL characters around an expression", "telegraf::hostname: \"e%{\\0}%{\\0literal('f')\\0}\"\n",
       Json{{"hostname", "ef"}}, nullptr, ""},
      {"a literal of another key", "telegraf::hostname: \"%{literal('telegraf::interval')}\"\n",
       Json{{"hostname", "telegraf::interval"}}, nullptr, ""},
      {"a lookup of a key's own name below it is another key", "telegraf::hostname: \"%{lookup('telegraf::host')}\"\n",
       nullptr, nullptr, at + "telegraf::hostname holds the interpolation %{lookup('telegraf::host')}" + fills},
      {"a key a lookup fills in beside one it might become", "telegraf::global_tags: {'%{facts.x}': a, web: b}\n",
       nullptr, nullptr, at + "telegraf::global_tags holds the interpolation %{facts.x} (at \"%{facts.x}\")" + fills},
  };
  for (const Case& c : cases) {
    // Names the row in each failure message below, including those of the fatal checks, which
    // carry no name of their own.
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
                                  {"data/common.yaml", "telegraf::inputs: {cpu: [{}]}\n" + c.data}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    ASSERT_TRUE(imported) << imported.error().to_string();
    // One level with one file gives one layer. Fatal, because the next line reads it.
    ASSERT_EQ(imported->layers.size(), 1u);
    const Json spec = layer_spec(imported->layers[0]);
    // An absent instance is turned into a null Json, which a row writes as nullptr. This tells "no
    // agent settings at all" from an instance with empty options.
    EXPECT_EQ(spec["instances"].contains("settings.agent") ? spec["instances"]["settings.agent"]["options"] : Json(),
              c.agent);
    EXPECT_EQ(spec.contains("tags") ? spec["tags"] : Json(), c.tags);
    // The neighbouring key must come through untouched: leaving out one key of a file doesn't cost
    // the others.
    EXPECT_TRUE(spec["instances"].contains("inputs.cpu")) << spec.dump();
    // The one row that sets telegraf::outputs has its token deep inside a file plugin. Even so, no
    // part of the plugin may appear in the layer.
    EXPECT_EQ(spec["instances"].contains("outputs.file"), false);
    // The exact list, so the rows without a warning also prove that literal and empty forms are
    // resolved silently.
    EXPECT_EQ(imported->warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector{c.warning});
  }
}

// An interpolation Puppet's lookup refuses, whatever the host, refuses the
// import naming Puppet's reason: it is no value a host fills in. So does a
// key that interpolation makes the same as another key of its hash, of which
// a lookup keeps one.
TEST(ImportHiera, InterpolationsPuppetsLookupRefusesRefuseTheImport) {
  struct Case {
    const char* name;
    // Placed after a good plugin, which shows that an importable key in the same file doesn't
    // soften the refusal.
    std::string data;  // with telegraf::inputs: {cpu: [{}]} before it
    std::string want;  // the error, after "data/common.yaml: "
  };
  // The refusal quotes the token, then this text, then the reason. The reason differs by what was
  // parsed: a bad variable quotes the whole string, as in "a %{x.}", while a bad key in a lookup
  // quotes only the key.
  const std::string refuses = ", which Puppet's lookup refuses: ";
  const std::string recursive = "a recursive lookup: it looks up ";
  // Recursion is told by the root of the key, so 'telegraf::global_tags.b' inside
  // telegraf::global_tags counts as itself. Even literal() of its own key is refused, though
  // literal() of another key is plain text. A refused token wins over one a host fills in,
  // whichever comes first in the string. In the first duplicate row "a%{}" becomes "a" and meets
  // the other "a"; the message lists the two keys sorted, not in the order of the file.
  const Case cases[] = {
      {"an unknown method", "telegraf::hostname: \"%{foo('x')}\"\n",
       "telegraf::hostname holds the interpolation %{foo('x')}" + refuses + "Unknown interpolation method 'foo'"},
      {"alias inside a longer string", "telegraf::hostname: \"x%{alias('k')}\"\n",
       "telegraf::hostname holds the interpolation %{alias('k')}" + refuses +
           "'alias' interpolation is only permitted if the expression is equal to the entire string"},
      {"alias before a blank", "telegraf::global_tags: {a: \"%{alias('k')} \"}\n",
       "telegraf::global_tags holds the interpolation %{alias('k')} (at a)" + refuses +
           "'alias' interpolation is only permitted if the expression is equal to the entire string"},
      {"two dots in a variable", "telegraf::hostname: \"%{a..b}\"\n",
       "telegraf::hostname holds the interpolation %{a..b}" + refuses + "Syntax error in string: %{a..b}"},
      {"a variable ending in a dot", "telegraf::hostname: \"a %{x.}\"\n",
       "telegraf::hostname holds the interpolation %{x.}" + refuses + "Syntax error in string: a %{x.}"},
      {"a lone quote", "telegraf::hostname: '%{\"x}'\n",
       "telegraf::hostname holds the interpolation %{\"x}" + refuses + "Syntax error in string: %{\"x}"},
      {"a variable of scope() with a dot first", "telegraf::hostname: \"%{scope('.x')}\"\n",
       "telegraf::hostname holds the interpolation %{scope('.x')}" + refuses +
           "Syntax error in string: %{scope('.x')}"},
      {"two dots in a key looked up", "telegraf::hostname: \"%{lookup('a..b')}\"\n",
       "telegraf::hostname holds the interpolation %{lookup('a..b')}" + refuses + "Syntax error in key: 'a..b'"},
      {"an empty quoted segment in a key looked up", "telegraf::hostname: \"%{lookup(\\\"a.''.b\\\")}\"\n",
       "telegraf::hostname holds the interpolation %{lookup(\"a.''.b\")}" + refuses + "Syntax error in key: 'a.''.b'"},
      {"an empty double-quoted segment in a key looked up", "telegraf::hostname: \"%{lookup('a.\\\"\\\".b')}\"\n",
       "telegraf::hostname holds the interpolation %{lookup('a.\"\".b')}" + refuses +
           "Syntax error in key: 'a.\"\".b'"},
      {"a method call followed by text", "telegraf::hostname: \"%{lookup('a')x}\"\n",
       "telegraf::hostname holds the interpolation %{lookup('a')x}" + refuses +
           "Syntax error in string: %{lookup('a')x}"},
      {"a literal holding its own quote", "telegraf::hostname: \"%{literal('a'b')}\"\n",
       "telegraf::hostname holds the interpolation %{literal('a'b')}" + refuses +
           "Syntax error in string: %{literal('a'b')}"},
      {"a key that looks itself up", "telegraf::hostname: \"%{lookup('telegraf::hostname')}\"\n",
       "telegraf::hostname holds the interpolation %{lookup('telegraf::hostname')}" + refuses + recursive +
           "telegraf::hostname, the key that holds it"},
      {"a part of itself, through hiera()", "telegraf::global_tags: {a: \"%{hiera('telegraf::global_tags.b')}\"}\n",
       "telegraf::global_tags holds the interpolation %{hiera('telegraf::global_tags.b')} (at a)" + refuses +
           recursive + "telegraf::global_tags, the key that holds it"},
      {"an alias of itself", "telegraf::global_tags: {a: \"%{alias('telegraf::global_tags')}\"}\n",
       "telegraf::global_tags holds the interpolation %{alias('telegraf::global_tags')} (at a)" + refuses + recursive +
           "telegraf::global_tags, the key that holds it"},
      {"a literal of its own key", "telegraf::hostname: \"%{literal('telegraf::hostname')}\"\n",
       "telegraf::hostname holds the interpolation %{literal('telegraf::hostname')}" + refuses + recursive +
           "telegraf::hostname, the key that holds it"},
      {"a refusal after an interpolation a host fills in", "telegraf::hostname: \"%{facts.x}%{foo('y')}\"\n",
       "telegraf::hostname holds the interpolation %{foo('y')}" + refuses + "Unknown interpolation method 'foo'"},
      {"a refusal in a key", "telegraf::global_tags: {\"%{bar('y')}\": a}\n",
       "telegraf::global_tags holds the interpolation %{bar('y')} (at \"%{bar('y')}\")" + refuses +
           "Unknown interpolation method 'bar'"},
      // Whichever of the two keys comes first in the text or the order read.
      {"a key interpolated into another's name", "telegraf::global_tags: {\"a%{}\": x, a: y}\n",
       "telegraf::global_tags: duplicate key \"a\": the keys \"a\" and \"a%{}\" are one once Hiera interpolates them, "
       "and a lookup keeps one of them"},
      {"a key interpolated into the name of one after it", "telegraf::global_tags: {\"%{}a\": x, a: y}\n",
       "telegraf::global_tags: duplicate key \"a\": the keys \"%{}a\" and \"a\" are one once Hiera interpolates them, "
       "and a lookup keeps one of them"},
      {"two keys interpolated alike, deep",
       "telegraf::outputs: {file: [{t: {\"%{literal('b')}\": x, \"b%{::}\": y}}]}\n",
       "telegraf::outputs: duplicate key \"b\" (at file[0].t): the keys \"%{literal('b')}\" and \"b%{::}\" are one "
       "once Hiera interpolates them, and a lookup keeps one of them"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
                                  {"data/common.yaml", "telegraf::inputs: {cpu: [{}]}\n" + c.data}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    // Every row is checked, whichever fail before it.
    if (imported) {
      // PrintToString is needed because a vector has no stream output of its own. The warnings
      // tell whether the token was taken for one a host fills in, the likeliest confusion.
      ADD_FAILURE() << c.name << " was imported, warning " << testing::PrintToString(imported->warnings);
      continue;
    }
    // Compared whole and not as a part, so nothing may stand before the file name or after the
    // reason.
    EXPECT_EQ(imported.error().to_string(), "data/common.yaml: " + c.want) << c.name;
  }
}

// Puppet's loader reads a sequence tagged !!omap as the hash its entries
// make, and the layer holds that mapping.
TEST(ImportHiera, AnOmapIsTheMappingItsEntriesMake) {
  TempDir dir;
  write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
                                {"data/common.yaml",
                                 "telegraf::inputs: !!omap\n  - cpu: [{percpu: true}]\n  - mem: [{}]\n"
                                 "telegraf::global_tags: !!omap [{dc: fra}, {team: a}]\n"}});
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  const Json spec = layer_spec(imported->layers[0]);
  EXPECT_EQ(spec["instances"]["inputs.cpu"]["options"], (Json{{"percpu", true}}));
  // A plugin without options is still an instance. The entry mem: [{}] must not vanish for being
  // empty.
  EXPECT_TRUE(spec["instances"].contains("inputs.mem")) << spec.dump();
  EXPECT_EQ(spec["tags"], (Json{{"dc", "fra"}, {"team", "a"}}));
}

// Puppet's data files turn a key read as a Ruby symbol into its name: the
// lookup of telegraf::inputs finds `:telegraf::inputs`, and keys below are
// named so too.
TEST(ImportHiera, ASymbolKeyIsItsName) {
  TempDir dir;
  // In the plain form the colon marks the symbol and is dropped, so ":dc" becomes "dc". With the
  // tag the whole text is the name, which is why the two spellings are handled apart.
  write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy: [{name: c, path: common.yaml}]\n"},
                                {"data/common.yaml",
                                 ":telegraf::inputs:\n  :cpu:\n    - :percpu: true\n"
                                 "!ruby/symbol telegraf::global_tags:\n  :dc: fra\n  !ruby/symbol :x: a\n"}});
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  ASSERT_EQ(imported->layers.size(), 1u);
  const Json spec = layer_spec(imported->layers[0]);
  EXPECT_EQ(spec["instances"]["inputs.cpu"]["options"], (Json{{"percpu", true}})) << spec.dump();
  // Tagged, ":x" is the symbol's whole name, its ':' included.
  EXPECT_EQ(spec["tags"], (Json{{"dc", "fra"}, {":x", "a"}}));
}

// Psych reads the first document of a file alone: what follows "---" never
// reaches a lookup, and one that holds anything is warned of.
TEST(ImportHiera, PsychReadsTheFirstDocumentAlone) {
  // The second level reads other.yaml, which most rows don't write. A level without its file is
  // passed over without a warning.
  const std::string hiera = "version: 5\nhierarchy: [{name: c, path: common.yaml}, {name: o, path: other.yaml}]\n";
  const std::string data = "telegraf::inputs: {cpu: [{}]}\n";
  const std::string later =
      "data/common.yaml: line 4, column 1: document 2 is not imported: Puppet's YAML loader "
      "reads the first document alone";
  const std::string hiera_later =
      "hiera.yaml: line 4, column 1: document 2 is not imported: Puppet's YAML loader reads the first document alone";
  const std::string other_later =
      "data/other.yaml: line 3, column 1: document 2 is not imported: Puppet's YAML loader reads the first document "
      "alone";
  struct Case {
    const char* name;
    std::string hiera_yaml;
    std::string data_file;
    std::vector<std::string> warnings;         // of the layer
    // A file that yields no layer has no layer warnings to hold the note, so the note moves to the
    // import's list. The same goes for hiera.yaml.
    std::string other_file = "";               // data/other.yaml, which yields no layer
    std::vector<std::string> import_warnings;  // of the import
  };
  // A "---" at the very end opens a document that holds nothing, so the first row expects no
  // warning. The last row has an empty first document: the file then sets no keys at all, and the
  // tags of its second document must not be used in their place.
  const Case cases[] = {
      {"a data file ending in ---", hiera, data + "---\n", {}},
      {"a data file with a second document", hiera, data + "---\n# more\ntelegraf::global_tags: {dc: fra}\n", {later}},
      {"a data file with a mark and a comment first",
       hiera,
       std::string(kUtf8ByteOrderMark) + "# c\n" + data + "---\n",
       {}},
      {"hiera.yaml with a second document", hiera + "---\nversion: 3\n", data, {}, "", {hiera_later}},
      {"a data file that yields no layer, with a second document",
       hiera,
       data,
       {},
       "profile::x: 1\n---\ntelegraf::global_tags: {dc: fra}\n",
       {other_later}},
      {"a data file that yields no layer, its first document empty",
       hiera,
       data,
       {},
       "---\n---\ntelegraf::global_tags: {dc: fra}\n",
       {other_later}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::map<std::string, std::string> files = {{"hiera.yaml", c.hiera_yaml}, {"data/common.yaml", c.data_file}};
    // Written only for the rows that need it, so the others run with the file absent.
    if (!c.other_file.empty()) files["data/other.yaml"] = c.other_file;
    write_input_tree(dir.path(), files);
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    if (as_row_asks(c.name, imported, "", false) == nullptr) continue;
    const Json spec = layer_spec(imported->layers[0]);
    EXPECT_TRUE(spec["instances"].contains("inputs.cpu")) << c.name;
    // In these rows tags stand only in a later document, so a layer with tags would mean that the
    // wrong document, or all of them, had been read.
    EXPECT_FALSE(spec.contains("tags")) << c.name << ": " << spec.dump();
    EXPECT_EQ(imported->layers[0].warnings, c.warnings) << c.name;
    EXPECT_EQ(imported->warnings, c.import_warnings) << c.name;
  }
}

// Files saved on Windows: a byte order mark and CR LF line ends.
TEST(ImportHiera, AByteOrderMarkAndCrLfLineEnds) {
  const std::string mark(kUtf8ByteOrderMark);
  TempDir dir;
  // hiera.yaml writes its path as a plain scalar straight before CR LF. A carriage return kept in
  // that value would name a file that doesn't exist, and no layer would come out.
  write_input_tree(dir.path(), {
                                   {"hiera.yaml", mark + "# hierarchy\r\nversion: 5\r\nhierarchy:\r\n"
                                                         "  - name: Common\r\n    path: common.yaml\r\n"},
                                   {"data/common.yaml", mark + "# telegraf\r\ntelegraf::inputs:\r\n  cpu: [{}]\r\n"
                                                               "telegraf::global_tags: {dc: fra}\r\n"},
                               });
  auto imported = import_hiera(dir.path(), HieraImportOptions{});
  ASSERT_TRUE(imported) << imported.error().to_string();
  ASSERT_EQ(imported->layers.size(), 1u);
  const Json spec = layer_spec(imported->layers[0]);
  EXPECT_TRUE(spec["instances"].contains("inputs.cpu")) << spec.dump();
  EXPECT_EQ(spec["tags"], (Json{{"dc", "fra"}}));
}

// Puppet hands Psych a data file with its marks, and Psych reads the first
// line one column right of the lines below, a second mark as a character of
// it. A first line that holds no node, or the file's one key, is read as
// written; any other is refused, naming the marks.
TEST(ImportHiera, ByteOrderMarksOfADataFile) {
  const std::string mark(kUtf8ByteOrderMark);
  // The opening of the message, enough to tell it from the two-mark refusal. as_row_asks is called
  // with at_start below, so the file name has to come first.
  const std::string one_mark =
      "data/common.yaml: not valid YAML: the text begins with a byte order mark (EF BB BF), which Puppet hands its "
      "YAML loader with the text: it reads the first line one column right of the lines below";
  const std::string two_marks =
      "data/common.yaml: not valid YAML: the text begins with two byte order marks (EF BB BF EF BB BF), which Puppet "
      "hands its YAML loader with the text: it takes the second for a character of the first line, and refuses the "
      "file or misnames its first key; save it without them";
  // Two top-level keys, so with a mark in front the first stands one column right of the second
  // and they no longer line up.
  const std::string data = "telegraf::inputs:\r\n  cpu: [{}]\r\ntelegraf::global_tags: {dc: fra}\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string refusal;  // a part of it; none where the file is read as written
  };
  // The one-key row works because nothing has to line up with the first line: its key is read at
  // column 2 and "  cpu" at column 3, still deeper. Any second key at column 1 breaks that,
  // whether or not the first is a plugin key. Two marks are refused even before a comment or a
  // blank line, as the second one is a character of the line's text.
  const Case cases[] = {
      {"a comment first", mark + "# telegraf\r\n" + data, ""},
      {"a blank line first", mark + "\r\n" + data, ""},
      {"a comment first and a nan", mark + "# nan\r\ntelegraf::inputs:\r\n  cpu: [{}]\r\nprofile::x: .nan\r\n", ""},
      {"the one key of the file", mark + "telegraf::inputs:\n  cpu: [{}]\n", ""},
      {"a key and more keys below it", mark + "profile::role: web\n" + data, one_mark},
      {"a plugin key and more keys below it", mark + data, one_mark},
      {"--- first", mark + "---\n" + data, one_mark},
      {"two marks before a comment", mark + mark + "# saved twice\r\n" + data, two_marks},
      {"two marks before a blank line", mark + mark + "\r\n" + data, two_marks},
      {"two marks before the one key", mark + mark + "telegraf::inputs:\n  cpu: [{}]\n", two_marks},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy:\n  - {name: Common, path: common.yaml}\n"},
                                  {"data/common.yaml", c.text}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    // Passes true for at_start, so a refusal has to begin with the row's text. Accepted rows have
    // an empty refusal and go on to the check that the plugin was read.
    if (as_row_asks(c.name, imported, c.refusal, true) == nullptr) continue;
    EXPECT_TRUE(layer_spec(imported->layers[0])["instances"].contains("inputs.cpu")) << c.name;
  }
}

// Puppet reads hiera.yaml as it reads a data file, its marks kept: with
// one before "version: 5" it keeps that line alone and looks the keys up in
// its default hierarchy; with one before "---" it fails every lookup.
TEST(ImportHiera, ByteOrderMarksOfHieraYaml) {
  const std::string mark(kUtf8ByteOrderMark);
  const std::string one_mark =
      "hiera.yaml: not valid YAML: the text begins with a byte order mark (EF BB BF), which Puppet hands its YAML "
      "loader with the text: it reads the first line one column right of the lines below";
  const std::string two_marks =
      "hiera.yaml: not valid YAML: the text begins with two byte order marks (EF BB BF EF BB BF)";
  // Kept apart from the hierarchy so that rows can put either of them on the first line; the mark
  // is refused in both orders.
  const std::string version = "version: 5\r\n";
  const std::string hierarchy =
      "hierarchy:\r\n  - {name: Node, path: 'nodes/%{trusted.certname}.yaml'}\r\n"
      "  - {name: Common, path: common.yaml}\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string refusal;  // the start of it; none where hiera.yaml is read as written
  };
  // The accepted rows have a comment or a blank line to take the shift. A "---" in front doesn't
  // help, as it has to start its line to count as a document mark.
  const Case cases[] = {
      {"a comment first", mark + "# levels\r\n" + version + hierarchy, ""},
      {"a blank line first", mark + "\r\n" + version + hierarchy, ""},
      {"version first", mark + version + hierarchy, one_mark},
      {"the hierarchy first", mark + hierarchy + version, one_mark},
      {"--- first", mark + "---\r\n" + version + hierarchy, one_mark},
      {"two marks before a comment", mark + mark + "# levels\r\n" + version + hierarchy, two_marks},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{"hiera.yaml", c.text},
                                  {"data/nodes/web01.yaml", "telegraf::inputs: {cpu: [{}]}\n"},
                                  {"data/common.yaml", "telegraf::inputs: {mem: [{}]}\n"}});
    auto imported = import_hiera(dir.path(), HieraImportOptions{});
    if (as_row_asks(c.name, imported, c.refusal, true) == nullptr) continue;
    // One layer from the node level and one from the common level. Fewer would mean that the
    // hierarchy was read only in part or replaced by a default one.
    EXPECT_EQ(imported->layers.size(), 2u) << c.name;
  }
}

}  // namespace
}  // namespace wick
