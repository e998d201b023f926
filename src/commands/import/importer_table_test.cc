#include "commands/import/importer_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "checks/spec_file.h"
#include "core/json.h"
#include "core/names.h"
#include "core/spec_kind.h"
#include "core/testing/temp_dir.h"
#include "grammar/matches.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Every importer the family reads from its table runs its hooks, and is
// found by its subcommand alone.
TEST(ImporterTable, EveryImporterHasItsHooksAndIsFoundByName) {
  std::set<std::string_view> names;
  for (const ImporterRow& row : importers()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_FALSE(row.about.empty()) << row.name;
    EXPECT_FALSE(row.input.id.empty() || row.input.value_name.empty() || row.input.help.empty()) << row.name;
    EXPECT_TRUE(row.options && row.read) << row.name;
    EXPECT_EQ(find_importer(row.name), &row) << row.name;
  }
  EXPECT_EQ(find_importer("import"), nullptr);
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> lines_beginning(const std::string& text, std::string_view prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

// The README's table of importers has a row for each importer of the
// table, and the importers' reference it links to a section for each:
// an importer added to the table is documented in both.
TEST(ImporterTable, TheReadmeAndTheReferenceNameEveryImporter) {
  const fs::path source(WICK_SOURCE_DIR);
  std::set<std::string> rows;
  for (const std::string& line : lines_beginning(read_test_file(source / "README.md"), "| `import ")) {
    rows.insert(line.substr(10, line.find('`', 10) - 10));
  }
  // A section of its own: "## Vector", or one of a few ("## Filebeat and
  // Winlogbeat").
  std::set<std::string> sections;
  for (std::string heading : lines_beginning(read_test_file(source / "IMPORTERS.md"), "## ")) {
    std::ranges::transform(heading, heading.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view rest = std::string_view(heading).substr(3);
    for (std::size_t cut = rest.find(" and "); cut != std::string_view::npos; cut = rest.find(" and ")) {
      sections.emplace(rest.substr(0, cut));
      rest.remove_prefix(cut + 5);
    }
    sections.emplace(rest);
  }
  std::set<std::string> names;
  for (const ImporterRow& row : importers()) {
    names.insert(std::string(row.name));
    EXPECT_TRUE(sections.contains(std::string(row.name))) << "IMPORTERS.md has no section for " << row.name;
  }
  EXPECT_EQ(rows, names) << "the README's table of importers";
}

// The layers of `importer`'s import of `dir`, sources and contents, or the
// refusal.
std::string imported(const ImporterRow& importer, const fs::path& dir) {
  const ImportOptions options;
  const Matches args;
  auto layers = importer.read(ImportRequest{dir, options, args, dir});
  if (!layers) return "refused: " + layers.error().to_string();
  std::string text;
  for (const ImportedLayer& layer : *layers) text += layer.source + "\n" + layer.content;
  return text;
}

// Where an import of a directory says it looks is where its reader reads:
// each file it names changes the import when it goes, and a file it does
// not name, which no reader could parse, is never read.
TEST(ImporterTable, ADirectoryImportLooksWhereItReads) {
  struct Case {
    std::string importer;
    std::map<std::string, std::string> read;  // below the directory
    std::vector<std::string> ignored;
    // The directory's name, where it is one the importer knows.
    std::string name = "host";
  };
  const std::vector<Case> cases = {
      {"telegraf",
       {{"telegraf.conf", "[[inputs.cpu]]\n"},
        {"other.conf", "[[inputs.mem]]\n"},
        {"telegraf.d/nginx.conf", "[[inputs.nginx]]\n"},
        {"telegraf.d/web/.edge/x.conf", "[[inputs.disk]]\n"},
        {"telegraf.d/.hidden.conf", "[[inputs.net]]\n"}},
       {"telegraf.conf.bak", "README", "other/x.conf", ".hidden/x.conf", "telegraf.d/..data/x.conf", "telegraf.d/.conf",
        "telegraf.d/web/x.conf.bak"}},
      {"vector",
       {{"a.yaml", "sources: {a: {type: stdin}}\n"},
        {"b.toml", "[sinks.b]\ntype = \"blackhole\"\ninputs = [\"a\"]\n"},
        {"sinks/c.yml", "type: blackhole\ninputs: [a]\n"},
        {"transforms/t.json", "{\"type\": \"remap\", \"inputs\": [\"a\"], \"source\": \".\"}\n"}},
       {"a.yaml.orig", "notes.txt", "other/d.yaml", "sinks/deeper/e.yaml"}},
      {"logstash",
       {{"10-in.conf", "input { stdin {} }\n"}, {"20-out", "output { stdout {} }\n"}},
       {"20-out.conf~", "sub/30.conf", ".30.conf", ".hidden"}},
      {"filebeat",
       {{"filebeat.yml", "filebeat.inputs: [{type: tcp}]\n"}, {"other.yaml", "filebeat.inputs: [{type: udp}]\n"}},
       {"filebeat.yml.bak", "sub/x.yml"}},
      {"telegraf",
       {{"a.conf", "[[inputs.cpu]]\n"}, {"web/b.conf", "[[inputs.mem]]\n"}, {".edge/c.conf", "[[inputs.disk]]\n"}},
       {"..data/x.conf", "web/x.conf.bak", "README"},
       "telegraf.d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.importer);
    const ImporterRow* importer = find_importer(c.importer);
    ASSERT_NE(importer, nullptr);
    ASSERT_NE(importer->directory_reads, nullptr);
    TempDir temp;
    const fs::path dir = fs::canonical(temp.path()) / c.name;
    for (const std::string& path : c.ignored) {
      EXPECT_FALSE(importer->directory_reads(dir, path)) << path;
      fs::create_directories((dir / path).parent_path());
      write_test_file(dir / path, "{{{ [[ <<\n");
    }
    for (const auto& [path, text] : c.read) {
      fs::create_directories((dir / path).parent_path());
      write_test_file(dir / path, text);
    }
    const std::string whole = imported(*importer, dir);
    EXPECT_FALSE(whole.starts_with("refused")) << whole;
    for (const auto& [path, text] : c.read) {
      EXPECT_TRUE(importer->directory_reads(dir, path)) << path;
      fs::remove(dir / path);
      EXPECT_NE(imported(*importer, dir), whole) << path;
      write_test_file(dir / path, text);
    }
  }
}

// Every importer gives each input file a spec path and an object name of
// its own, whatever script or symbols the file's name is written in: a
// name with no ASCII letter or digit, a hidden file, names that differ only
// beyond ASCII, two files of one stem, names that slug alike (a.b and a-b,
// Web and web, a name in another script and its code points written out),
// for Hiera levels as for files. No instance of a file is lost to another's
// of the same name either. An importer without a row here fails, so that a
// new one is held to it too.
TEST(ImporterTable, EveryFileNameGivesASpecPathAndAnObjectName) {
  const std::string cyrillic = "\u043a\u043b\u044e\u0447";    // ключ
  const std::string lock = "\u0437\u0430\u043c\u043e\u043a";  // замок
  const std::string nodes = "\u0423\u0437\u043b\u044b";       // Узлы
  const std::string rocket = "\U0001F680";
  // A name as long as a file name may be: the slugs of a name built of
  // several must still make an object name.
  const std::string longest(250, 'x');
  const std::string filebeat = "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [a]\n";
  const std::string winlogbeat = "winlogbeat.event_logs: [{name: App}]\noutput.logstash.hosts: [a]\n";
  const std::string level = "\n  - name: ";
  // Every file holds one instance, but the hierarchy's configuration.
  const std::set<std::string> without_instances = {"hiera.yaml"};
  const std::map<std::string, std::map<std::string, std::string>> inputs = {
      {"telegraf",
       {{cyrillic + ".conf", "[[inputs.cpu]]\n"},
        {rocket + ".conf", "[[inputs.mem]]\n"},
        {"telegraf.d/" + lock + ".conf", "[[inputs.disk]]\n"},
        {"telegraf.d/" + lock + "/" + lock + ".conf", "[[inputs.net]]\n"},
        {"telegraf.d/_.conf", "[[inputs.swap]]\n"},
        {"telegraf.d/" + cyrillic + ".conf", "[[inputs.kernel]]\n"},
        {"telegraf.d/a.b.conf", "[[inputs.nstat]]\n"},
        {"telegraf.d/A.b.conf", "[[inputs.processes]]\n"},
        {"telegraf.d/" + longest + "/" + longest.substr(5) + ".conf", "[[inputs.conntrack]]\n"}}},
      {"vector",
       {{cyrillic + ".yaml", "sources: {a: {type: stdin}}\n"},
        {rocket + ".toml", "[sinks.b]\ntype = \"blackhole\"\ninputs = [\"a\"]\n"},
        {lock + ".json", "{\"sinks\": {\"c\": {\"type\": \"blackhole\", \"inputs\": [\"a\"]}}}\n"},
        {"sources/" + rocket + ".yaml", "type: stdin\n"},
        {cyrillic + ".toml", "[sinks.d]\ntype = \"blackhole\"\ninputs = [\"a\"]\n"},
        {"Web.yaml", "sinks: {e: {type: blackhole, inputs: [a]}}\n"},
        {"web.yaml", "sinks: {f: {type: blackhole, inputs: [a]}}\n"},
        {"sources/" + longest.substr(5) + ".yaml", "type: stdin\n"}}},
      {"logstash",
       {{cyrillic + ".conf", "input { stdin {} }\n"},
        {rocket, "output { stdout {} }\n"},
        {lock + ".conf", "filter { mutate {} }\n"},
        {cyrillic, "filter { drop {} }\n"},
        {"Web.conf", "filter { uuid {} }\n"},
        {"web", "filter { sleep {} }\n"},
        {longest, "filter { sleep {} }\n"}}},
      {"hiera",
       {{"hiera.yaml", "version: 5\nhierarchy:" + level + nodes + "\n    path: " + cyrillic + ".yaml" + level + "\"" +
                           rocket + "\"\n    path: common.yaml" + level + "\"+++\"\n    path: " + lock + ".yaml" +
                           level + "u0423-u0437-u043b-u044b\n    path: u/" + cyrillic + ".yaml" + level +
                           "a.b\n    glob: n/*.yaml" + level + "a-b\n    path: m/web.yaml" + level + longest +
                           "\n    path: " + longest.substr(5) + ".yaml\n"},
        {"data/" + cyrillic + ".yaml", "telegraf::inputs:\n  cpu: [{}]\n"},
        {"data/" + lock + ".yaml", "telegraf::inputs:\n  disk: [{}]\n"},
        {"data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"},
        {"data/u/" + cyrillic + ".yaml", "telegraf::inputs:\n  net: [{}]\n"},
        {"data/n/Web.yaml", "telegraf::inputs:\n  swap: [{}]\n"},
        {"data/n/web.yaml", "telegraf::inputs:\n  kernel: [{}]\n"},
        {"data/m/web.yaml", "telegraf::inputs:\n  nstat: [{}]\n"},
        {"data/" + longest.substr(5) + ".yaml", "telegraf::inputs:\n  conntrack: [{}]\n"}}},
      {"filebeat",
       {{cyrillic + ".yml", filebeat},
        {rocket + ".yml", filebeat},
        {lock + ".yaml", filebeat},
        {"filebeat.yml", filebeat},
        {"filebeat.yaml", filebeat},
        {"Filebeat.yml", filebeat},
        {longest.substr(4) + ".yml", filebeat}}},
      {"winlogbeat",
       {{cyrillic + ".yml", winlogbeat},
        {rocket + ".yml", winlogbeat},
        {"winlogbeat.yml", winlogbeat},
        {"winlogbeat.yaml", winlogbeat},
        {longest.substr(4) + ".yml", winlogbeat}}},
  };
  for (const ImporterRow& row : importers()) {
    SCOPED_TRACE(row.name);
    const auto files = inputs.find(std::string(row.name));
    ASSERT_NE(files, inputs.end()) << "no input files with odd names for this importer";
    TempDir dir;
    std::size_t with_instances = 0;
    for (const auto& [path, text] : files->second) {
      fs::create_directories((dir.path() / path).parent_path());
      write_test_file(dir.path() / path, text);
      with_instances += without_instances.count(path) == 0 ? 1 : 0;
    }
    const ImportOptions options;
    const Matches args;
    auto layers = row.read(ImportRequest{dir.path(), options, args, dir.path()});
    ASSERT_TRUE(layers.ok()) << layers.error().to_string();
    std::set<std::string> paths;
    std::set<std::pair<std::string, std::string>> names;
    std::size_t instances = 0;
    auto check = [&](const std::string& path, const std::string& content) {
      EXPECT_TRUE(is_valid_spec_path(path)) << path;
      EXPECT_TRUE(paths.insert(path).second) << path << " written twice";
      auto read = read_spec_toml(content);
      ASSERT_TRUE(read.ok()) << path;
      const std::string kind = member_or_null(*read, "kind").get<std::string>();
      const std::string name = member_or_null(member_or_null(*read, "metadata"), "name").get<std::string>();
      EXPECT_TRUE(is_valid_object_name(kind == "Secret" ? SpecKind::Secret : SpecKind::Layer, name)) << name;
      EXPECT_TRUE(names.insert({kind, name}).second) << kind << " " << name << " named twice";
    };
    for (const ImportedLayer& layer : *layers) {
      check(layer.path, layer.content);
      for (const ExtraFile& file : layer.files) check(file.path, file.content);
      instances += layer.instances.size();
    }
    EXPECT_EQ(instances, with_instances) << "an input file's instance is lost or made twice";
  }
}

}  // namespace
}  // namespace wick
