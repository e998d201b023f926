#include "commands/import/importer_table.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "grammar/matches.h"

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
       {"20-out.conf~", "sub/30.conf"}},
      {"filebeat",
       {{"filebeat.yml", "filebeat.inputs: [{type: tcp}]\n"}, {"other.yaml", "filebeat.inputs: [{type: udp}]\n"}},
       {"filebeat.yml.bak", "sub/x.yml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.importer);
    const ImporterRow* importer = find_importer(c.importer);
    ASSERT_NE(importer, nullptr);
    ASSERT_NE(importer->directory_reads, nullptr);
    TempDir dir;
    for (const std::string& path : c.ignored) {
      EXPECT_FALSE(importer->directory_reads(path)) << path;
      fs::create_directories((dir.path() / path).parent_path());
      write_test_file(dir.path() / path, "{{{ [[ <<\n");
    }
    for (const auto& [path, text] : c.read) {
      fs::create_directories((dir.path() / path).parent_path());
      write_test_file(dir.path() / path, text);
    }
    const std::string whole = imported(*importer, dir.path());
    EXPECT_FALSE(whole.starts_with("refused")) << whole;
    for (const auto& [path, text] : c.read) {
      EXPECT_TRUE(importer->directory_reads(path)) << path;
      fs::remove(dir.path() / path);
      EXPECT_NE(imported(*importer, dir.path()), whole) << path;
      write_test_file(dir.path() / path, text);
    }
  }
}

}  // namespace
}  // namespace wick
