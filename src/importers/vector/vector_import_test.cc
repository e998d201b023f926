/*
 * Tests that turn configuration text into layers and compare the instance names, warnings, options
 * or error texts with exact expectations. Two routes are taken: some tests write a small tree into
 * a scratch directory and import it by path, others hand an already parsed table straight to the
 * conversion, so no disk is involved. Success is judged on the layer's lists and, where options
 * matter, on its TOML content read back through a helper. Most tests are tables of cases sharing
 * one loop, so a new case is usually a new row. Warning order and wording are part of what is
 * checked.
 */
#include "importers/vector/vector_import.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "core/unicode.h"
#include "importers/testing/input_tree.h"
#include "importers/toml_form.h"

namespace wick {
namespace {

// Reads the layer's own TOML back instead of trusting its `instances` list, so options are checked
// as a reader of the written file would get them. Keys have the form section.type.id, such as
// sources.file.app.
Json instances_of(const ImportedLayer& layer) {
  auto doc = read_toml_input("layer", layer.content);
  EXPECT_TRUE(doc) << layer.content;
  return (*doc)["spec"]["instances"];
}

// The three twin files hold the same configuration in different formats, and the extension picks
// the parser. Results are gathered in `seen` and compared after the loop, once each has passed the
// same checks by itself.
TEST(ImportVector, TomlYamlAndJsonTwinsGiveEqualInstances) {
  std::vector<Json> seen;
  for (const char* name : {"vector.yaml", "vector.json", "vector.toml"}) {
    auto layers = import_vector(importer_testdata(std::string("vector/testdata/twins/") + name), ImportOptions{});
    ASSERT_TRUE(layers) << name << ": " << layers.error().to_string();
    const ImportedLayer& layer = layers->front();
    // The path comes from the file's stem, so the three formats share one path.
    EXPECT_EQ(layer.path, "layers/imported/vector.toml") << name;
    // The names are expected in sorted order, with settings.global first because it sorts before
    // the sections, not because it is special.
    EXPECT_EQ(layer.instances,
              (std::vector<std::string>{"settings.global", "sinks.loki.loki", "sinks.prometheus_remote_write.metrics",
                                        "sources.file.app_logs", "sources.host_metrics.host",
                                        "transforms.remap.parse-app", "transforms.remap.tag_env"}))
        << name;
    // The prefix is the bare file name, not the path given, and it is the one part of the warnings
    // that differs between the twins.
    EXPECT_EQ(layer.warnings, (std::vector<std::string>{
                                  std::string(name) + ": top-level \"api\" is not imported",
                                  std::string(name) + ": transforms.Parse-App: renamed to \"parse-app\" "
                                                      "(component ids are [a-z0-9_-]; glimmerwick* is reserved)"}))
        << name;
    seen.push_back(instances_of(layer));
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], seen[2]);
  // The id parse-app exists only after the rename from Parse-App, so inputs must carry the new id,
  // also in front of an output suffix such as .dropped. An input left under the old spelling would
  // name no instance in the layer.
  EXPECT_EQ(seen[0]["transforms.remap.tag_env"]["options"]["inputs"],
            (Json::array({"parse-app", "parse-app.dropped"})));
  EXPECT_EQ(seen[0]["transforms.remap.parse-app"]["options"]["inputs"], Json::array({"app_logs"}));
  // Compares the whole options object, so a refused top-level key such as api slipping into the
  // globals would fail here.
  EXPECT_EQ(seen[0]["settings.global"]["options"], (Json{{"data_dir", "/var/lib/vector"}}));
}

TEST(ConvertVectorComponents, WarningsAndRenames) {
  struct Case {
    const char* name;
    const char* table;
    std::vector<std::string> instances;
    // Written without the source name; the loop adds "v.yaml: " in front of each.
    std::vector<std::string> warnings;
  };
  // An id that slugs to nothing or starts with the reserved prefix gets "c_" in front: "!!"
  // becomes "c_", "glimmerwick_out" becomes "c_glimmerwick_out". Rows whose component is skipped
  // also carry data_dir, since a configuration without components or global options is an error,
  // not an empty layer. "A" and "a" of type stdin both end as sources.stdin.a, giving three
  // warnings: rename, ambiguous id, replacement. The refused keys are written tests, secret,
  // provider but warned about in key order. A literal key is imported with a warning, while
  // "${DD_KEY}" draws none.
  const Case cases[] = {
      {"only global options", R"({"data_dir":"/d"})", {"settings.global"}, {}},
      {"id slugs to nothing",
       R"({"sources":{"!!":{"type":"stdin"}}})",
       {"sources.stdin.c_"},
       {"sources.!!: renamed to \"c_\" (component ids are [a-z0-9_-]; glimmerwick* is reserved)"}},
      {"reserved prefix",
       R"({"sinks":{"glimmerwick_out":{"type":"console"}}})",
       {"sinks.console.c_glimmerwick_out"},
       {"sinks.glimmerwick_out: renamed to \"c_glimmerwick_out\" (component ids are [a-z0-9_-]; glimmerwick* is "
        "reserved)"}},
      {"section not a table",
       R"({"sources":5,"data_dir":"/d"})",
       {"settings.global"},
       {"sources is not a table; skipped"}},
      {"component not a table",
       R"({"sources":{"a":1},"data_dir":"/d"})",
       {"settings.global"},
       {"sources.a is not a table; skipped"}},
      {"no type",
       R"({"sources":{"a":{"x":1}},"data_dir":"/d"})",
       {"settings.global"},
       {"sources.a has no type; skipped"}},
      {"bad type",
       R"({"sources":{"a":{"type":"Http-Server"}},"data_dir":"/d"})",
       {"settings.global"},
       {"sources.a: type \"Http-Server\" not supported; skipped"}},
      {"ids that slug alike: the later replaces, with a warning",
       R"({"sources":{"A":{"type":"stdin","n":1},"a":{"type":"stdin","n":2}}})",
       {"sources.stdin.a"},
       {"sources.A: renamed to \"a\" (component ids are [a-z0-9_-]; glimmerwick* is reserved)",
        "sources.a: id \"a\" is also the id of sources.A; inputs that name it are ambiguous",
        "sources.a: sources.stdin.a appears twice; the later one is kept"}},
      {"refused top-level keys",
       R"({"tests":[],"secret":{},"provider":{},"data_dir":"/d"})",
       {"settings.global"},
       {"top-level \"provider\" is not imported", "top-level \"secret\" is not imported",
        "top-level \"tests\" is not imported"}},
      {"api key in clear",
       R"({"sinks":{"dd":{"type":"datadog_logs","default_api_key":"abc123"}}})",
       {"sinks.datadog_logs.dd"},
       {"sinks.datadog_logs.dd: option default_api_key holds a credential in clear: keep it in a Secret"}},
      {"api key from the environment",
       R"({"sinks":{"dd":{"type":"datadog_logs","default_api_key":"${DD_KEY}"}}})",
       {"sinks.datadog_logs.dd"},
       {}},
  };
  for (const auto& c : cases) {
    auto layer = convert_vector_components("v.yaml", Json::parse(c.table), ImportOptions{});
    ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
    // Vector equality covers order and count, so an extra instance or warning fails as surely as a
    // missing one.
    EXPECT_EQ(layer->instances, c.instances) << c.name;
    // Every warning names the file first.
    std::vector<std::string> want;
    for (const std::string& warning : c.warnings) want.push_back("v.yaml: " + warning);
    EXPECT_EQ(layer->warnings, want) << c.name;
  }
}

TEST(ImportVector, DirectoryLayersAndTheSubdirectoryLayer) {
  TempDir dir;
  std::filesystem::path root = dir.path() / "vector";
  // x.YAML must be ignored because extensions match case exactly; if read, it would add a third
  // layer. The two app files share a stem and a type, so both claim sources.file.app.
  write_input_tree(root, {
                             {"vector.yaml", "data_dir: /var/lib/vector\n"},
                             {"x.YAML", "not: read\n"},
                             {"sources/app.toml", "type = \"file\"\ninclude = [\"/a\"]\n"},
                             {"sources/app.yaml", "type: file\ninclude: [/b]\n"},
                             {"sinks/out.json", "{\"type\": \"console\", \"inputs\": \"app\"}"},
                         });
  auto layers = import_vector(root, ImportOptions{});
  ASSERT_TRUE(layers) << layers.error().to_string();
  // The top-level file gets its own layer first, then the components of the subdirectories share
  // one. The -2 suffix keeps the second path from overwriting the first.
  ASSERT_EQ(layer_paths(*layers),
            (std::vector<std::string>{"layers/imported/vector.toml", "layers/imported/vector-2.toml"}));
  // No vector.d exists in the tree: the name stands for the subdirectories taken together.
  EXPECT_EQ((*layers)[1].source, "vector.d");
  EXPECT_EQ((*layers)[1].instances, (std::vector<std::string>{"sinks.console.out", "sources.file.app"}));
  // The replacement is whole, not a merge: app.yaml, which follows app.toml by name, leaves just
  // its own include list of /b.
  EXPECT_EQ(instances_of((*layers)[1])["sources.file.app"]["options"]["include"], Json::array({"/b"}));
}

// A file of a component directory imported alone is the one component it
// holds there, named by its stem; any other file is a configuration.
TEST(ImportVector, AComponentFileAloneIsThatComponent) {
  struct Case {
    const char* name;
    // Where the text is written, which differs from `given` when the path is spelt in a roundabout
    // way.
    std::string file;
    std::string text;
    std::string given;  // the path given, below the scratch directory
    std::vector<std::string> instances;
  };
  // The last two rows mark the limits of the rule. In host/sinks/x/../bh.yaml the name just before
  // the file is "..", so the section can be found only after the path is normalised. In
  // host/v.yaml no section directory encloses the file, so its `type` is an ordinary top-level key
  // and lands in settings.global.
  const Case cases[] = {
      {"a sink", "host/sinks/bh.yaml", "type: blackhole\ninputs: [a]\n", "host/sinks/bh.yaml", {"sinks.blackhole.bh"}},
      {"a source in TOML", "host/sources/in.toml", "type = \"stdin\"\n", "host/sources/in.toml", {"sources.stdin.in"}},
      {"a transform in JSON",
       "host/transforms/t.json",
       R"({"type": "remap", "inputs": "in"})",
       "host/transforms/t.json",
       {"transforms.remap.t"}},
      {"an enrichment table",
       "host/enrichment_tables/geo.yaml",
       "type: geoip\npath: /g.mmdb\n",
       "host/enrichment_tables/geo.yaml",
       {"enrichment_tables.geoip.geo"}},
      {"its directory spelt with a step back",
       "host/sinks/bh.yaml",
       "type: blackhole\n",
       "host/sinks/x/../bh.yaml",
       {"sinks.blackhole.bh"}},
      {"a configuration beside the component directories",
       "host/v.yaml",
       "type: blackhole\n",
       "host/v.yaml",
       {"settings.global"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{c.file, c.text}});
    // On POSIX systems x/.. resolves only if x exists, so the directory is made for the row that
    // steps through it.
    std::filesystem::create_directories(dir.path() / "host/sinks/x");
    auto layers = import_vector(dir.path() / c.given, ImportOptions{});
    ASSERT_TRUE(layers) << c.name << ": " << layers.error().to_string();
    ASSERT_EQ(layers->size(), 1u) << c.name;
    EXPECT_EQ(layers->front().instances, c.instances) << c.name;
  }
  // What it holds that no layer can is refused by the file's name.
  TempDir dir;
  // The key path in the refusal is the one written in the file, `batch`, not sinks.bh.batch, so
  // the reader can find it there.
  write_input_tree(dir.path(), {{"sinks/bh.yaml", "type: blackhole\nbatch: .inf\n"}});
  auto refused = import_vector(dir.path() / "sinks/bh.yaml", ImportOptions{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "bh.yaml: a spec file cannot hold batch (inf)");
}

// Each file of a component directory is one component of the directory
// above it: the directory alone is no configuration directory.
TEST(ImportVector, AComponentDirectoryAloneIsRefusedNamingTheDirectoryToImport) {
  // Loops over the importer's own list, so a section added there is covered here without an edit.
  for (const std::string_view section : vector_component_directories()) {
    const std::string name(section);
    // A trailing slash or "/." leaves a path whose last element is not the section's name, so a
    // plain look at the file name would miss it. host/x is never created, so on POSIX systems the
    // third spelling can be recognised only from its text, not by opening it.
    for (const std::string& given : {"host/" + name, "host/" + name + "/", "host/x/../" + name + "/."}) {
      TempDir dir;
      write_input_tree(dir.path(), {{"host/" + name + "/bh.yaml", "type: blackhole\n"}});
      auto layers = import_vector(dir.path() / given, ImportOptions{});
      // Records the failure and moves on, so the remaining spellings and sections still run and
      // error() is not read from a success.
      if (layers) {
        ADD_FAILURE() << given << " was imported: " << layers->front().content;
        continue;
      }
      // The message quotes the path as the user gave it, but the directory to import in its
      // shortest form, ready to paste.
      EXPECT_EQ(layers.error().to_string(), (dir.path() / given).string() + " holds the " + name +
                                                " of the Vector configuration directory above it, one component a "
                                                "file: import " +
                                                (dir.path() / "host").string())
          << given;
    }
  }
  // A configuration directory's own name is no section.
  TempDir dir;
  // The section must match the whole name: sinks-a merely starts like one, so bh.yaml is read as a
  // configuration and its `type` becomes a global option.
  write_input_tree(dir.path(), {{"sinks-a/bh.yaml", "type: blackhole\n"}});
  auto layers = import_vector(dir.path() / "sinks-a", ImportOptions{});
  ASSERT_TRUE(layers) << layers.error().to_string();
  EXPECT_EQ(layers->front().instances, std::vector<std::string>{"settings.global"});
}

TEST(ImportVector, Failures) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    // A part of the message, not the whole, since some texts hold the scratch path or a parser's
    // own wording.
    std::string want;
    std::optional<std::uint32_t> line;
  };
  const Case cases[] = {
      {"empty top level", "v.yaml", "", "v.yaml: no components or global options", std::nullopt},
      {"top level a list", "v.yaml", "- a\n", "v.yaml: the top level is not a table", std::nullopt},
      {"YAML syntax", "v.yaml", "a: [1\n", "v.yaml: not valid YAML: line ", std::nullopt},
      {"YAML duplicate key", "v.yml", "a: 1\na: 2\n", "v.yml: not valid YAML: line 2, column 1: duplicate key",
       std::nullopt},
      {"JSON syntax", "v.json", "{\n\"a\": 1,\n}\n", "v.json: not valid JSON: ", 3},
      {"TOML syntax", "v.toml", "a = 1\nb = \n", "v.toml: not valid TOML at line 2", 2},
      {"JSON number past a double", "v.json", "{\"a\": 1e999}",
       "v.json: not valid JSON: number overflow parsing '1e999'", std::nullopt},
      {"JSON integer past 64 bits", "v.json", "{\"a\": 18446744073709551616}",
       "v.json: not valid JSON: integer out of range: 18446744073709551616", std::nullopt},
      {"JSON integer below 64 bits", "v.json", "{\"a\": -9223372036854775809}",
       "v.json: not valid JSON: integer out of range: -9223372036854775809", std::nullopt},
      {"YAML integer past 64 bits, as the one past the signed range", "v.yaml", "a: 18446744073709551616\n",
       "v.yaml: a spec file cannot hold a (integer 18446744073709551616, above 9223372036854775807)", std::nullopt},
      {"JSON integer past the signed range, naming file and key", "v.json", "{\"a\": 9223372036854775808}",
       "v.json: a spec file cannot hold a (integer 9223372036854775808, above 9223372036854775807)", std::nullopt},
      {"YAML integer past the signed range, in the same words", "v.yaml", "a: 9223372036854775808\n",
       "v.yaml: a spec file cannot hold a (integer 9223372036854775808, above 9223372036854775807)", std::nullopt},
      {"JSON key written twice at the top", "v.json", "{\"sources\": {\"a\": {\"type\": \"x\"}},\n\"sources\": {}}",
       "v.json: not valid JSON: line 2: duplicate key \"sources\"", 2},
      {"JSON key written twice deeper", "v.json",
       "{\"sinks\": {\"o\": {\"type\": \"console\",\n \"a\": [{\"k\": 1}, {\"k\": 2}],\n \"a\\\"b\": 1,\n \"type\": "
       "\"x\"}}}",
       "v.json: not valid JSON: line 4: duplicate key \"type\"", 4},
      {"a NUL byte in a YAML scalar", "v.yaml", std::string("a: x\0y\n", 7), "v.yaml: not valid YAML: line 1: a NUL",
       std::nullopt},
      {"a NUL byte after the JSON value", "v.json", std::string("{\"a\": 1}\n\0garbage ]]]", 22),
       "v.json: not valid JSON: a NUL byte at line 2", 2},
      {"YAML merge key", "v.yaml", "base: &b {type: file}\nsources: {app: {<<: *b}}\n",
       "v.yaml: not valid YAML: line 2, column 17: a merge key (<<) is not read here; write the keys out",
       std::nullopt},
      {"JSON nested too deeply", "v.json", std::string(1000, '[') + std::string(1000, ']'), "nested too deeply", 1},
      {"not UTF-8", "v.yaml", "a: \xff\n", "reading ", std::nullopt},
      {"UTF-16, which Vector reads as UTF-8", "v.yaml",
       std::string("\xFE\xFF\0a\0:\0 \0"
                   "1",
                   10),
       "v.yaml: UTF-16 text (by its byte order mark); save it as UTF-8", std::nullopt},
      {"a 10 KB file whose aliases repeat a text 10,000 times", "v.yaml", text_repeated_through_aliases(10000, 4),
       "v.yaml: not valid YAML: line 3, column 55: at the alias *l1, aliases repeat more than 1048576 bytes",
       std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{c.file, c.text}});
    auto layers = import_vector(dir.path() / c.file, ImportOptions{});
    ASSERT_FALSE(layers) << c.name;
    EXPECT_NE(layers.error().to_string().find(c.want), std::string::npos)
        << c.name << ": " << layers.error().to_string();
    if (c.line) {
      // The line is read from the typed cause, not the message, so callers can point at it without
      // parsing text.
      const auto* parse = layers.error().cause<ImportParseError>();
      ASSERT_NE(parse, nullptr) << c.name;
      EXPECT_EQ(parse->line(), c.line) << c.name;
    }
  }
  // A directory with nothing to read is an error too, so a mistyped path does not pass as an
  // import of zero layers.
  TempDir empty;
  auto none = import_vector(empty.path(), ImportOptions{});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().to_string(), "no Vector config files in " + empty.path().string());
}

TEST(ConvertVectorComponents, IdsThatRenameAlikeAreReported) {
  // Keys are visited in byte order, capitals first: App_Logs, Web, app_logs. App_Logs therefore
  // claims the id and app_logs is the one reported as clashing.
  Json table = Json::parse(R"({
    "sources": {"App_Logs": {"type": "file"}, "app_logs": {"type": "file"}, "Web": {"type": "stdin"}},
    "transforms": {"web": {"type": "remap", "inputs": ["Web"]}},
    "sinks": {"out": {"type": "console", "inputs": ["App_Logs", "app_logs"]}}
  })");
  auto layer = convert_vector_components("vector.yaml", table, ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  // Ids are compared across sections, since inputs name a component by id alone: transforms.web
  // clashes with sources.Web though their instances, sources.stdin.web and transforms.remap.web,
  // both survive. The two app_logs sources also share a type, so one replaces the other. That
  // warning comes last, after the warnings about ids in every section.
  EXPECT_EQ(
      layer->warnings,
      (std::vector<std::string>{
          "vector.yaml: sources.App_Logs: renamed to \"app_logs\" (component ids are [a-z0-9_-]; glimmerwick* is "
          "reserved)",
          "vector.yaml: sources.Web: renamed to \"web\" (component ids are [a-z0-9_-]; glimmerwick* is reserved)",
          "vector.yaml: sources.app_logs: id \"app_logs\" is also the id of sources.App_Logs; inputs that name it are "
          "ambiguous",
          "vector.yaml: transforms.web: id \"web\" is also the id of sources.Web; inputs that name it are ambiguous",
          "vector.yaml: sources.app_logs: sources.file.app_logs appears twice; the later one is kept"}));
  // Both inputs rename to the same id, and the list keeps it once.
  EXPECT_EQ(instances_of(*layer)["sinks.console.out"]["options"]["inputs"], Json::array({"app_logs"}));
}

// A file saved on Windows: a byte order mark and CR LF line ends.
TEST(ImportVector, AByteOrderMarkAndCrLfLineEnds) {
  TempDir dir;
  const std::string mark(kUtf8ByteOrderMark);
  write_input_tree(dir.path(),
                   {{"vector.yaml", mark + "data_dir: /var/lib/vector\r\nsources:\r\n  in: {type: stdin}\r\n"}});
  auto layers = import_vector(dir.path() / "vector.yaml", ImportOptions{});
  ASSERT_TRUE(layers) << layers.error().to_string();
  ASSERT_EQ(layers->size(), 1u);
  const Json instances = instances_of(layers->front());
  // A mark left in the text would become part of the first key, and a kept CR would end the value,
  // so exact equality catches both.
  EXPECT_EQ(instances["settings.global"]["options"], (Json{{"data_dir", "/var/lib/vector"}}));
  EXPECT_TRUE(instances.contains("sources.stdin.in")) << instances.dump();
}

TEST(ReadVectorConfigFile, AnyOtherExtensionIsYaml) {
  // Takes the text directly, so the name serves to choose the format and no file is opened. The
  // line is valid as neither JSON nor TOML, so success shows that YAML was chosen.
  auto table = read_vector_config_file("vector.conf", "data_dir: /d\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(*table, (Json{{"data_dir", "/d"}}));
}

}  // namespace
}  // namespace wick
