/*
 * Checks how Telegraf configurations become layers, from single TOML texts through
 * build_telegraf_file_layer and from directory trees through read_telegraf_config_dir. Apart from
 * one checked-in tree, the trees are written with write_input_tree into a TempDir that each case
 * makes anew, so no case sees another's files. Results are compared as layer paths, instance keys
 * and warnings, or as the spec that layer_spec parses back out of the layer's text. Failures are
 * matched by a part of the error text. The last test needs no files: it passes hand-built layers
 * to report_side_by_side_inputs.
 */
#include "importers/telegraf/telegraf_import.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "importers/testing/input_tree.h"
#include "importers/toml_form.h"

namespace wick {
namespace {

TEST(ReadTelegrafConfigDir, CorpusDirectoryWithTelegrafD) {
  auto layers = read_telegraf_config_dir(importer_testdata("telegraf/testdata/etc"), ImportOptions{});
  ASSERT_TRUE(layers) << layers.error().to_string();
  // Fatal on a mismatch, because the lines below index three layers. The order is part of the
  // check: the directory's own file comes first, then those of telegraf.d by name.
  ASSERT_EQ(layer_paths(*layers),
            (std::vector<std::string>{"layers/imported/telegraf.toml", "layers/imported/nginx.toml",
                                      "layers/imported/postgres.toml"}));
  const ImportedLayer& main = (*layers)[0];
  EXPECT_EQ(main.source, "telegraf.conf");
  EXPECT_EQ(main.instances, (std::vector<std::string>{"inputs.cpu", "inputs.disk", "inputs.mem", "inputs.net",
                                                      "outputs.influxdb_v2", "settings.agent"}));
  // Tag values are texts in the spec, so rack is compared with "7" and not with a number.
  EXPECT_EQ(layer_spec(main)["tags"], (Json{{"dc", "fra1"}, {"rack", "7"}}));
  EXPECT_EQ(main.warnings, std::vector<std::string>{});
  const ImportedLayer& nginx = (*layers)[1];
  EXPECT_EQ(nginx.source, "telegraf.d/nginx.conf");
  EXPECT_EQ(nginx.instances,
            (std::vector<std::string>{"inputs.nginx", "inputs.tail.nginx-access", "processors.rename"}));
  const ImportedLayer& postgres = (*layers)[2];
  EXPECT_EQ(
      postgres.warnings,
      (std::vector<std::string>{"inputs.snmp: option community holds a credential in clear: keep it in a Secret"}));
}

// Pins how instance keys are made. The first table of a plugin without an alias has the plugin's
// name as its key and the second gets ".2", while an alias adds a segment of its own and a
// repeated alias gets "-2" and a warning. The two counts are separate: two plain tables followed
// by two with alias web give inputs.cpu, inputs.cpu.2, inputs.cpu.web and inputs.cpu.web-2.
TEST(BuildTelegrafFileLayer, InstancesTagsAndWarnings) {
  struct Case {
    const char* name;
    std::string toml;
    std::vector<std::string> instances;
    std::vector<std::string> warnings;
  };
  // A skipped table or key costs a warning, not the import, as long as something else is left to
  // import. Warnings on top-level keys come by name, not in file order: agent before foo, though
  // foo is written first. There, agent = 3 is no table and so gives no settings.agent. An alias
  // that slugs to nothing yields the plain key the first time and "-2" on an empty slug the
  // second. A token given as an environment reference is not reported as a credential in clear.
  const Case cases[] = {
      {"only an empty agent table", "[agent]\n", {"settings.agent"}, {}},
      {"only tags", "[global_tags]\nrack = 7\n", {}, {}},
      {"two tables without alias", "[[inputs.cpu]]\n[[inputs.cpu]]\n", {"inputs.cpu", "inputs.cpu.2"}, {}},
      {"alias taken twice",
       "[[inputs.cpu]]\nalias = \"web\"\n[[inputs.cpu]]\nalias = \"web\"\n",
       {"inputs.cpu.web", "inputs.cpu.web-2"},
       {"inputs.cpu.web-2: alias \"web\" was taken; renamed"}},
      {"plain and aliased tables are numbered apart",
       "[[inputs.cpu]]\n[[inputs.cpu]]\n[[inputs.cpu]]\nalias = \"web\"\n[[inputs.cpu]]\nalias = \"web\"\n",
       {"inputs.cpu", "inputs.cpu.2", "inputs.cpu.web", "inputs.cpu.web-2"},
       {"inputs.cpu.web-2: alias \"web\" was taken; renamed"}},
      {"alias slugged", "[[inputs.cpu]]\nalias = \"Web Server\"\n", {"inputs.cpu.web-server"}, {}},
      {"alias of punctuation only",
       "[[inputs.cpu]]\nalias = \"!!\"\n[[inputs.cpu]]\nalias = \"??\"\n",
       {"inputs.cpu", "inputs.cpu.-2"},
       {}},
      {"integer alias ignored", "[[inputs.cpu]]\nalias = 5\n", {"inputs.cpu"}, {}},
      {"bad plugin name",
       "[inputs.My-Plugin]\n[[inputs.mem]]\n",
       {"inputs.mem"},
       {"inputs.My-Plugin: plugin name not supported; skipped"}},
      {"plugin not a table",
       "[inputs]\ncpu = 5\n[[inputs.mem]]\n",
       {"inputs.mem"},
       {"inputs.cpu is not a table; skipped"}},
      {"array of integers yields nothing", "[inputs]\ncpu = [1, 2]\n[[inputs.mem]]\n", {"inputs.mem"}, {}},
      {"unknown top-level key",
       "foo = 1\nagent = 3\n[[inputs.mem]]\n",
       {"inputs.mem"},
       {"top-level \"agent\" is not imported", "top-level \"foo\" is not imported"}},
      {"token in clear",
       "[[outputs.influxdb_v2]]\ntoken = \"abc\"\n",
       {"outputs.influxdb_v2"},
       {"outputs.influxdb_v2: option token holds a credential in clear: keep it in a Secret"}},
      {"token from the environment",
       "[[outputs.influxdb_v2]]\ntoken = \"${INFLUX_TOKEN}\"\n",
       {"outputs.influxdb_v2"},
       {}},
  };
  for (const auto& c : cases) {
    auto layer = build_telegraf_file_layer("t.conf", c.toml, ImportOptions{});
    // Ends the whole test on a failure, later cases included, since the lines below read through
    // the layer. The case name is streamed into each message because this loop sets no trace.
    ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
    EXPECT_EQ(layer->instances, c.instances) << c.name;
    EXPECT_EQ(layer->warnings, c.warnings) << c.name;
  }
}

// Tags that are not texts keep the shortest text of their value; tag names
// TOML must quote are written quoted.
TEST(BuildTelegrafFileLayer, TagTextsAndQuotedNames) {
  // The doubled backslash leaves a TOML escape in the text, so the parsed key holds a real tab.
  // The apostrophe and the tab both put a key outside TOML's bare keys.
  auto layer = build_telegraf_file_layer(
      "t.conf",
      "[global_tags]\nver = 1.1\nratio = [0.1, 2.5e-7]\n\"owner's team\" = \"ops\"\n\"tab\\tkey\" = 1\n"
      "[[inputs.cpu]]\n[inputs.cpu.tags]\n\"it's\" = \"x\"\n",
      ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  // An array becomes one text, "[0.1, 2.5e-7]", and not a list of texts. Reading the layer back
  // also tests the quoting: a key written bare by mistake would make the text unreadable or come
  // back as another key.
  EXPECT_EQ(layer_spec(*layer)["tags"],
            (Json{{"ver", "1.1"}, {"ratio", "[0.1, 2.5e-7]"}, {"owner's team", "ops"}, {"tab\tkey", "1"}}));
  // Tags inside a plugin's table stay among that instance's options and do not join the layer's
  // tags.
  EXPECT_EQ(layer_spec(*layer)["instances"]["inputs.cpu"]["options"]["tags"], (Json{{"it's", "x"}}));
}

TEST(BuildTelegrafFileLayer, AliasIsRemovedFromTheOptions) {
  auto layer = build_telegraf_file_layer("t.conf", "[[inputs.cpu]]\nalias = \"web\"\npercpu = true\n", ImportOptions{});
  ASSERT_TRUE(layer);
  // Compares the whole options object, so an alias left beside percpu would fail here. The alias
  // survives in the instance key, inputs.cpu.web.
  EXPECT_EQ(layer_spec(*layer)["instances"]["inputs.cpu.web"]["options"], (Json{{"percpu", true}}));
}

TEST(ReadTelegrafConfigDir, Failures) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string want;
  };
  // An empty [global_tags] counts as nothing to import, whereas an empty [agent] is enough for a
  // layer. In the case without conf files, a.CONF fails on its upper case, c.conf.bak on its
  // ending and sub/b.conf on lying outside telegraf.d. One unreadable file fails the import even
  // when the file before it was good, so a caller never gets part of a directory.
  const Case cases[] = {
      {"nothing to import", {{"a.conf", "foo = 1\n"}}, "a.conf: no plugins, [agent] or [global_tags]"},
      {"empty tags only", {{"a.conf", "[global_tags]\n"}}, "a.conf: no plugins, [agent] or [global_tags]"},
      {"not TOML", {{"a.conf", "[agent\n"}}, "a.conf: not valid TOML at line 1, column "},
      {"no conf files",
       {{"a.CONF", "[agent]\n"}, {"sub/b.conf", "[agent]\n"}, {"c.conf.bak", ""}},
       "no *.conf files in "},
      {"second file fails the whole import",
       {{"a.conf", "[agent]\n"}, {"b.conf", "x = [\n"}},
       "b.conf: not valid TOML"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layers = read_telegraf_config_dir(dir.path(), ImportOptions{});
    ASSERT_FALSE(layers) << c.name;
    // Looks for a part of the message, since the rest can hold the temporary directory's path or
    // the parser's own wording.
    EXPECT_NE(layers.error().to_string().find(c.want), std::string::npos)
        << c.name << ": " << layers.error().to_string();
  }
}

TEST(ReadTelegrafConfigDir, AFileArgumentIgnoresItsTelegrafDAndClashingNamesAreRenamed) {
  TempDir dir;
  write_input_tree(dir.path(), {{"a.conf", "[[inputs.cpu]]\n"}, {"telegraf.d/a.conf", "[[inputs.mem]]\n"}});
  auto only_file = read_telegraf_config_dir(dir.path() / "a.conf", ImportOptions{});
  ASSERT_TRUE(only_file);
  EXPECT_EQ(all_instances(*only_file), (std::vector<std::string>{"inputs.cpu"}));
  auto both = read_telegraf_config_dir(dir.path(), ImportOptions{});
  ASSERT_TRUE(both);
  // The directory's own a.conf is read first and keeps the name. The other file lies directly in
  // telegraf.d and has no subdirectory to tell it apart, so it gets the number.
  EXPECT_EQ(layer_paths(*both), (std::vector<std::string>{"layers/imported/a.toml", "layers/imported/a-2.toml"}));
}

// The metadata.name line of a layer's text.
std::string object_name_line(const ImportedLayer& layer) {
  // The leading line feed ties the match to the start of a line, so a longer key that ends in
  // "name" is not taken; at + 1 then leaves it out of the result. The first such line wins, which
  // relies on no other table before metadata having a name of its own.
  const std::size_t at = layer.content.find("\nname = ");
  if (at == std::string::npos) return "";
  // If no line feed follows, find gives npos and the count stays so large that substr runs to the
  // end of the text.
  return layer.content.substr(at + 1, layer.content.find('\n', at + 1) - at - 1);
}

// Telegraf loads every file of its directory whose name ends in ".conf",
// at any depth and hidden ones too, walking each directory's entries by
// name and passing over directories whose name begins with "..": the
// import reads what it loads, in its order, each file's layer at a spec
// path of its own.
TEST(ReadTelegrafConfigDir, ReadsTelegrafDAsTelegrafWalksIt) {
  // What one layer must carry: the source relative to the configuration directory, the layer path,
  // and the metadata name, in which subdirectories are joined by dots instead of slashes.
  struct Layer {
    std::string source;
    std::string path;
    std::string name;
  };
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<Layer> layers;
    // The directory imported, below the case's: its own by default.
    std::string input = ".";
  };
  const std::string cpu = "[[inputs.cpu]]\n";
  // Entries sort by their bytes: "B" comes before "a", directory "a" before "a.conf", and
  // "..two.conf" before ".disk.conf". The text "not read" is not valid TOML, so a file wrongly
  // picked up would fail the import and not just add a layer. For a shared stem,
  // web/.edge/nginx.conf gives the path web/edge/nginx.toml and the name web.edge.nginx, the
  // directory losing its dot as well.
  const Case cases[] = {
      {"a file in a subdirectory of telegraf.d",
       {{"telegraf.conf", "[agent]\n"}, {"telegraf.d/web/nginx.conf", "[[inputs.nginx]]\n"}},
       {{"telegraf.conf", "layers/imported/telegraf.toml", "imported-telegraf"},
        {"telegraf.d/web/nginx.conf", "layers/imported/nginx.toml", "imported-nginx"}}},
      {"a hidden file, named without its dot",
       {{"telegraf.d/.disk.conf", cpu}, {"telegraf.d/..two.conf", cpu}},
       {{"telegraf.d/..two.conf", "layers/imported/two.toml", "imported-two"},
        {"telegraf.d/.disk.conf", "layers/imported/disk.toml", "imported-disk"}}},
      {"a hidden directory is walked, one beginning with .. is not",
       {{"telegraf.d/.old/a.conf", cpu}, {"telegraf.d/..data/b.conf", cpu}, {"telegraf.d/..2024_01_01/c.conf", cpu}},
       {{"telegraf.d/.old/a.conf", "layers/imported/a.toml", "imported-a"}}},
      {"a stem another file shares keeps the subdirectories",
       {{"telegraf.d/nginx.conf", cpu}, {"telegraf.d/web/.edge/nginx.conf", cpu}, {"telegraf.d/z/nginx.conf", cpu}},
       {{"telegraf.d/nginx.conf", "layers/imported/nginx.toml", "imported-nginx"},
        {"telegraf.d/web/.edge/nginx.conf", "layers/imported/web/edge/nginx.toml", "imported-web.edge.nginx"},
        {"telegraf.d/z/nginx.conf", "layers/imported/z/nginx.toml", "imported-z.nginx"}}},
      {"the directory's own files keep their names, a clash directly in telegraf.d is numbered, name and path",
       {{"a.conf", cpu}, {"telegraf.d/a.conf", cpu}, {"telegraf.d/s/a.conf", cpu}},
       {{"a.conf", "layers/imported/a.toml", "imported-a"},
        {"telegraf.d/a.conf", "layers/imported/a-2.toml", "imported-a-2"},
        {"telegraf.d/s/a.conf", "layers/imported/s/a.toml", "imported-s.a"}}},
      {"each directory's entries by name: a subdirectory where its name falls",
       {{"telegraf.d/a.conf", cpu}, {"telegraf.d/a/b.conf", cpu}, {"telegraf.d/B/c.conf", cpu}},
       {{"telegraf.d/B/c.conf", "layers/imported/c.toml", "imported-c"},
        {"telegraf.d/a/b.conf", "layers/imported/b.toml", "imported-b"},
        {"telegraf.d/a.conf", "layers/imported/a.toml", "imported-a"}}},
      {"a directory named like a member is walked, not read",
       {{"telegraf.d/nginx.conf/inner.conf", cpu}},
       {{"telegraf.d/nginx.conf/inner.conf", "layers/imported/inner.toml", "imported-inner"}}},
      {"only names with something before .conf, and not the directory's other subdirectories",
       {{"telegraf.d/x.conf", cpu},
        {"telegraf.d/deep/.conf", "not read"},
        {"telegraf.d/deep/x.CONF", "not read"},
        {"telegraf.d/deep/x.conf.bak", "not read"},
        {"other/y.conf", "not read"}},
       {{"telegraf.d/x.conf", "layers/imported/x.toml", "imported-x"}}},
      {"telegraf.d given itself is walked whole, its files named as through the directory above it",
       {{"telegraf.conf", "[agent]\n"},
        {"telegraf.d/a.conf", cpu},
        {"telegraf.d/web/nginx.conf", cpu},
        {"telegraf.d/z/a.conf", cpu},
        {"telegraf.d/..data/b.conf", cpu}},
       {{"telegraf.d/a.conf", "layers/imported/a.toml", "imported-a"},
        {"telegraf.d/web/nginx.conf", "layers/imported/nginx.toml", "imported-nginx"},
        {"telegraf.d/z/a.conf", "layers/imported/z/a.toml", "imported-z.a"}},
       "telegraf.d/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layers = read_telegraf_config_dir(dir.path() / c.input, ImportOptions{});
    // Records the failure and goes on, where a fatal assertion would keep the remaining cases from
    // running.
    if (!layers) {
      ADD_FAILURE() << layers.error().to_string();
      continue;
    }
    EXPECT_EQ(layers->size(), c.layers.size());
    // The size check above is not fatal, so the loop stops at the shorter list and still shows
    // which layers differ.
    for (std::size_t i = 0; i < std::min(c.layers.size(), layers->size()); ++i) {
      EXPECT_EQ((*layers)[i].source, c.layers[i].source);
      EXPECT_EQ((*layers)[i].path, c.layers[i].path);
      // Compares the whole line with its closing quote, so imported-a-2 cannot pass for
      // imported-a.
      EXPECT_EQ(object_name_line((*layers)[i]), "name = \"" + c.layers[i].name + "\"");
    }
  }
}

// Below telegraf.d, links are not followed into directories, as Telegraf's
// walk does not follow them; a link to a file is read.
TEST(ReadTelegrafConfigDir, LinksBelowTelegrafDAreNotWalked) {
  TempDir dir;
  // Only real is imported. Its sibling elsewhere can be reached through links alone, so a layer
  // for its files shows that a link was followed.
  write_input_tree(dir.path(), {{"elsewhere/a.conf", "[[inputs.cpu]]\n"}, {"real/telegraf.d/b.conf", "[agent]\n"}});
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "real/telegraf.d/linked");
  std::filesystem::create_symlink(dir.path() / "elsewhere/a.conf", dir.path() / "real/telegraf.d/c.conf");
  // This link leads back to the directory that holds it; a walk that followed it would go round
  // until it met a bound and failed.
  std::filesystem::create_directory_symlink(dir.path() / "real/telegraf.d", dir.path() / "real/telegraf.d/loop");
  auto layers = read_telegraf_config_dir(dir.path() / "real", ImportOptions{});
  ASSERT_TRUE(layers) << layers.error().to_string();
  // The layer for the linked file is named after the link, c, and not after its target, a.conf.
  EXPECT_EQ(layer_paths(*layers), (std::vector<std::string>{"layers/imported/b.toml", "layers/imported/c.toml"}));
}

// Telegraf takes an entry named *.conf for a configuration file, a link
// too, and fails to start on a link to a directory or to nothing: the
// import refuses it, naming it, at the top and below telegraf.d.
TEST(ReadTelegrafConfigDir, ALinkNamedConfToNoFileIsRefused) {
  struct Case {
    const char* name;
    std::string link;    // below the directory
    std::string target;  // below the directory
    std::string want;
  };
  const Case cases[] = {
      {"to a directory, in telegraf.d", "telegraf.d/d.conf", "elsewhere", "leads to a directory"},
      {"to nothing, in telegraf.d", "telegraf.d/gone.conf", "missing.conf", "leads to nothing"},
      {"to a directory, at the top", "d.conf", "elsewhere", "leads to a directory"},
      {"to nothing, at the top", "gone.conf", "missing.conf", "leads to nothing"},
      {"to nothing, deeper in telegraf.d", "telegraf.d/web/gone.conf", "missing.conf", "leads to nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The same tree serves each case: telegraf.d/web must exist for the deepest link to be created
    // in it, and elsewhere must be a directory for the links that lead to one. Nothing creates
    // missing.conf.
    write_input_tree(dir.path(), {{"telegraf.conf", "[agent]\n"},
                                  {"telegraf.d/web/a.conf", "[[inputs.cpu]]\n"},
                                  {"elsewhere/x.conf", "[[inputs.mem]]\n"}});
    // The target is spelled from the temporary directory's path, because a relative target would
    // be resolved from the directory the link lies in.
    std::filesystem::create_symlink(dir.path() / c.target, dir.path() / c.link);
    auto layers = read_telegraf_config_dir(dir.path(), ImportOptions{});
    ASSERT_FALSE(layers);
    const std::string text = layers.error().to_string();
    EXPECT_NE(text.find(c.link), std::string::npos) << text;
    EXPECT_NE(text.find(c.want), std::string::npos) << text;
  }
}

// A tree beyond what a configuration directory holds fails, naming the
// bound, rather than being walked.
TEST(ReadTelegrafConfigDir, TheWalkIsBounded) {
  std::string deep = "telegraf.d";
  // Gives 65 levels below telegraf.d, one more than the walk allows.
  for (int i = 0; i < 65; ++i) deep += "/d";
  std::map<std::string, std::string> wide;
  // Counts from 0 to 10000 inclusive, which makes 10001 entries, one over the bound. They are .txt
  // files, so the case also shows that entries count whether or not they are configurations.
  for (int i = 0; i <= 10000; ++i) wide["telegraf.d/" + std::to_string(i) + ".txt"] = "";
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string want;
  };
  // Each "/d" is two characters, so cutting two off deep leaves exactly 64 levels. An empty want
  // means the import must succeed. The wide tree holds no *.conf file and would fail in any case,
  // so its error text is what shows that the bound was met.
  const Case cases[] = {
      {"64 levels below telegraf.d are walked", {{deep.substr(0, deep.size() - 2) + "/x.conf", "[agent]\n"}}, ""},
      {"65 are not", {{deep + "/x.conf", "[agent]\n"}}, " directory levels below "},
      {"10001 entries are not", wide, ": more than 10000 entries below it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layers = read_telegraf_config_dir(dir.path(), ImportOptions{});
    if (c.want.empty()) {
      EXPECT_TRUE(layers) << layers.error().to_string();
    } else {
      ASSERT_FALSE(layers);
      EXPECT_NE(layers.error().to_string().find(c.want), std::string::npos) << layers.error().to_string();
    }
  }
}

TEST(ReportSideBySideInputs, NotesInputsThatTheLocalDirectoryDefines) {
  // One imported instance of three qualifies. inputs.cpu.a matches by plugin, whatever the alias,
  // both inputs.cpu and inputs.cpu.b; inputs.mem has no local counterpart; outputs.file is on both
  // sides but is not an input.
  auto imported = std::vector<ImportedLayer>{
      ImportedLayer{.source = "telegraf.conf", .instances = {"inputs.cpu.a", "inputs.mem", "outputs.file"}}};
  auto local = std::vector<ImportedLayer>{
      ImportedLayer{.source = "telegraf.d/cpu.conf", .instances = {"inputs.cpu"}},
      ImportedLayer{.source = "telegraf.d/more.conf", .instances = {"inputs.cpu.b", "outputs.file"}}};
  EXPECT_EQ(report_side_by_side_inputs(imported, local), 1u);
  // Both local files are named in a single warning, in the order of the local layers, so the count
  // is per imported instance and not per match.
  EXPECT_EQ(imported[0].warnings,
            (std::vector<std::string>{
                "inputs.cpu.a: inputs.cpu is also in the local directory (telegraf.d/cpu.conf, telegraf.d/more.conf); "
                "side by side, Telegraf runs both"}));
}

}  // namespace
}  // namespace wick
