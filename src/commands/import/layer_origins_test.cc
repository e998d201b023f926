// Each importer's layers, as it names their sources, are traced back to
// the input files they were made from.
#include "commands/import/layer_origins.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/import/shared/import_targets.h"
#include "core/testing/temp_dir.h"
#include "importers/beats/beats_import.h"
#include "importers/hiera/hiera_import.h"
#include "importers/logstash/pipeline_import.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/vector/vector_import.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

using Importer = std::function<Result<std::vector<ImportedLayer>>(const fs::path&)>;

// Wraps the single layer of a Beats import in a vector, so that it fits the Importer signature. A
// failed import is reported here and gives an empty vector, which the caller then sees as a wrong
// number of layers rather than as an error.
std::vector<ImportedLayer> one(Result<ImportedLayer> layer) {
  EXPECT_TRUE(layer.ok()) << layer.error().to_string();
  if (!layer.ok()) return {};
  return {std::move(*layer)};
}

// Runs the real importers on small inputs and feeds the source each gives its layers to
// layer_origins, so a change in how an importer names its sources shows up here. The explicit file
// list is left out, which means only the source and the input decide.
TEST(LayerOrigins, EachImportersLayersTraceBackToTheirFiles) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // below the test directory
    std::string input;                         // below the test directory
    Importer import;
    // Per layer, in order: its input files below the test directory.
    std::vector<std::vector<std::string>> origins;
  };
  // The lambdas in the table hold this by reference, so it has to outlive them.
  const ImportOptions options;
  // The rows cover the different outcomes: the input itself, one name, a name with a subdirectory,
  // and several names joined. In the Telegraf directory both files are called a.conf, and only the
  // relative path tells them apart. The second Vector layer expects the directory itself, the
  // fallback when the source names no regular file below it.
  const std::vector<Case> cases = {
      {"a Telegraf file",
       {{"in/a.conf", "[[inputs.cpu]]\n"}},
       "in/a.conf",
       [&](const fs::path& p) { return read_telegraf_config_dir(p, options); },
       {{"in/a.conf"}}},
      {"a Telegraf directory with telegraf.d",
       {{"in/a.conf", "[[inputs.cpu]]\n"}, {"in/telegraf.d/a.conf", "[[inputs.mem]]\n"}},
       "in",
       [&](const fs::path& p) { return read_telegraf_config_dir(p, options); },
       {{"in/a.conf"}, {"in/telegraf.d/a.conf"}}},
      {"a Vector directory, its subdirectories one layer named after it",
       {{"vec/a.yaml", "sources: {a: {type: stdin}}\n"}, {"vec/sinks/b.yaml", "type: blackhole\ninputs: [a]\n"}},
       "vec",
       [&](const fs::path& p) { return import_vector(p, options); },
       {{"vec/a.yaml"}, {"vec"}}},
      {"a Logstash directory",
       {{"ls/a.conf", "input { stdin {} }\n"}, {"ls/b.conf", "output { stdout {} }\n"}},
       "ls",
       [&](const fs::path& p) { return import_logstash(p, options, false); },
       {{"ls/a.conf"}, {"ls/b.conf"}}},
      {"a Hiera hierarchy",
       {{"puppet/hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n"},
        {"puppet/data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"}},
       "puppet",
       [](const fs::path& p) -> Result<std::vector<ImportedLayer>> {
         // The Hiera import gives its layers inside a larger result, so they are taken out of it
         // here.
         WICK_ASSIGN(HieraImport imported, import_hiera(p, HieraImportOptions{}));
         return imported.layers;
       },
       {{"puppet/data/common.yaml"}}},
      {"a Filebeat directory of two configs, one layer",
       {{"host/filebeat-a.yml", "filebeat.inputs: [{type: tcp}]\n"},
        {"host/filebeat-b.yml", "filebeat.inputs: [{type: udp}]\n"}},
       "host",
       [&](const fs::path& p) { return one(import_beats(BeatKind::Filebeat, p, options)); },
       {{"host/filebeat-a.yml", "host/filebeat-b.yml"}}},
      {"a Filebeat directory of one config",
       {{"host/filebeat.yml", "filebeat.inputs: [{type: tcp}]\n"}},
       "host",
       [&](const fs::path& p) { return one(import_beats(BeatKind::Filebeat, p, options)); },
       {{"host/filebeat.yml"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case: both Filebeat rows use "host", and files left from the first
    // would join the second's layer.
    TempDir dir;
    for (const auto& [path, text] : c.files) {
      fs::create_directories((dir.path() / path).parent_path());
      write_test_file(dir.path() / path, text);
    }
    auto layers = c.import(dir.path() / c.input);
    ASSERT_TRUE(layers.ok()) << layers.error().to_string();
    // Also guards the indexing of origins below, which has one entry per layer.
    ASSERT_EQ(layers->size(), c.origins.size());
    for (std::size_t i = 0; i < layers->size(); ++i) {
      std::vector<std::string> want;
      // The expected paths go through the same canonical form as the result, so a symbolic link in
      // the temporary directory's path makes no difference. They are not sorted here, so a row
      // with several files must list them in sorted order.
      for (const std::string& path : c.origins[i]) want.push_back(canonical_input_path(dir.path() / path));
      EXPECT_EQ(layer_origins(dir.path() / c.input, (*layers)[i].source), want) << (*layers)[i].source;
    }
  }
}

}  // namespace
}  // namespace wick
