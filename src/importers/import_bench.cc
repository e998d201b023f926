// The importers on large inputs: a sample telegraf.conf with 1,000 files in
// telegraf.d, one telegraf.conf of 1,000 and of 10,000 inputs, a 20,000-line pipeline, a Hiera tree of 5,000 node
// files, and the three YAML importers on 1,000 documents each (a Filebeat inputs directory, Hiera node files, Vector
// sources) written in the forms configurations use: anchors, aliases and merges, block and quoted scalars, flow
// collections and comments.
// Peak memory is the process's resident high-water mark after the runs.
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "core/testing/temp_dir.h"
#include "importers/beats/beats_import.h"
#include "importers/hiera/hiera_import.h"
#include "importers/logstash/pipeline_import.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/testing/input_tree.h"
#include "importers/testing/peak_memory.h"
#include "importers/vector/vector_import.h"

namespace wick {
namespace {

// Runs `import` once per iteration, failing the benchmark on a refusal.
template <class Import>
void run_import(benchmark::State& state, Import import) {
  // Only this loop is timed, so a benchmark must have its input written before it calls here. Once
  // an error is set, `state` hands out no further iterations.
  for (auto _ : state) {
    // The result is made and destroyed within one iteration, so freeing it counts towards the time
    // and no two results are held at once.
    auto imported = import();
    if (!imported) state.SkipWithError(imported.error().to_string().c_str());
    benchmark::DoNotOptimize(imported);
  }
}

// A Hiera 5 hierarchy of node files over common data.
constexpr const char* kHieraConfig =
    "version: 5\nhierarchy:\n  - name: Per-node data\n    path: nodes/%{trusted.certname}.yaml\n"
    "  - name: Common\n    path: common.yaml\n";
// The level below the node files. A node file that also sets telegraf::inputs meets this value
// under the same key.
constexpr const char* kHieraCommon = "telegraf::interval: 10s\ntelegraf::inputs:\n  cpu: [{percpu: true}]\n";

// The map holds 1,001 files: the sample telegraf.conf and 1,000 fragments of two inputs each. All
// are on disk before the clock starts.
void BM_TelegrafDirectory(benchmark::State& state) {
  TempDir dir;
  std::map<std::string, std::string> files;
  files["telegraf.conf"] = read_test_file(importer_testdata("telegraf/testdata/etc/telegraf.conf"));
  for (int i = 0; i < 1000; ++i) {
    // The index goes into the file name, the pattern and the port, so no two fragments are alike:
    // app7.conf matches "app7" and asks port 8007.
    files["telegraf.d/app" + std::to_string(i) + ".conf"] = "[[inputs.procstat]]\n  pattern = \"app" +
                                                            std::to_string(i) +
                                                            "\"\n  pid_tag = true\n"
                                                            "[[inputs.http_response]]\n  urls = [\"http://localhost:" +
                                                            std::to_string(8000 + i) +
                                                            "/health\"]\n"
                                                            "  response_timeout = \"5s\"\n";
  }
  write_input_tree(dir.path(), files);
  run_import(state, [&] { return read_telegraf_config_dir(dir.path(), ImportOptions{}); });
  // A high-water mark does not fall, so this figure also covers the setup above, with `files`
  // still in memory, and benchmarks run earlier in the same process. Run one benchmark alone to
  // judge its own memory.
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_TelegrafDirectory)->Unit(benchmark::kMillisecond);

// One telegraf.conf of N inputs of one plugin: the time per input should
// not grow with N (compare the two runs' us_per_input).
void BM_TelegrafInputs(benchmark::State& state) {
  const auto inputs = static_cast<int>(state.range(0));
  TempDir dir;
  std::string conf;
  for (int i = 0; i < inputs; ++i) {
    // Three lines an input, the last one blank: 10,000 inputs make one file of 30,000 lines.
    conf += "[[inputs.exec]]\ncommands = [\"/usr/local/bin/check" + std::to_string(i) + "\"]\n\n";
  }
  write_input_tree(dir.path(), {{"telegraf.conf", conf}});
  run_import(state, [&] { return read_telegraf_config_dir(dir.path(), ImportOptions{}); });
  // The rate flag multiplies the value by the iterations and divides by the time; kInvert turns
  // that over into time per input. The factor 1e-6 makes it microseconds: 10,000 inputs in 0.05 s
  // give 0.05 / 0.01 = 5.
  state.counters["us_per_input"] = benchmark::Counter(
      static_cast<double>(inputs) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TelegrafInputs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The pipeline is handed over as text in memory, so no file access is in the measured time.
void BM_LogstashPipeline20kLines(benchmark::State& state) {
  std::string text = "input { beats { port => 5044 } }\nfilter {\n";
  int lines = 2;
  // `lines` starts at the two lines already written and grows by seven a block. The loop ends
  // after 2,857 blocks at 20,001 lines, and the closing text brings the pipeline to 20,003.
  for (int i = 0; lines < 20000; ++i) {
    text += "  if [fields][app] == \"app" + std::to_string(i) +
            "\" {\n"
            "    grok {\n      match => { \"message\" => \"%{COMBINEDAPACHELOG}\" }\n"
            "      add_tag => [ \"app" +
            std::to_string(i) +
            "\" ]\n    }\n"
            "    mutate { rename => { \"host\" => \"[host][name]\" } }\n  }\n";
    // Must equal the number of newlines in the block above, or the pipeline misses its intended
    // length.
    lines += 7;
  }
  text += "}\noutput { stdout { } }\n";
  for (auto _ : state) {
    // A new state for each iteration, so that none starts with what an earlier import left in it.
    PipelineImportState import_state;
    auto layer = import_logstash_pipeline(import_state, "big.conf", text, ImportOptions{}, false);
    if (!layer) state.SkipWithError(layer.error().to_string().c_str());
    benchmark::DoNotOptimize(layer);
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_LogstashPipeline20kLines)->Unit(benchmark::kMillisecond);

void BM_HieraTree5000Nodes(benchmark::State& state) {
  TempDir dir;
  std::map<std::string, std::string> files;
  files["hiera.yaml"] = kHieraConfig;
  // Hiera 5 looks for data below data/ unless told otherwise, which is why the paths in
  // kHieraConfig leave that directory out.
  files["data/common.yaml"] = kHieraCommon;
  for (int i = 0; i < 5000; ++i) {
    // The file name without .yaml is the node's certname, which the per-node path fills in:
    // web12.example.com reads nodes/web12.example.com.yaml.
    files["data/nodes/web" + std::to_string(i) + ".example.com.yaml"] = "telegraf::hostname: web" + std::to_string(i) +
                                                                        "\ntelegraf::inputs:\n  nginx:\n    - urls: "
                                                                        "[\"http://localhost/status\"]\n";
  }
  write_input_tree(dir.path(), files);
  run_import(state, [&] { return import_hiera(dir.path(), HieraImportOptions{}); });
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_HieraTree5000Nodes)->Unit(benchmark::kMillisecond);

constexpr int kYamlDocuments = 1000;

// Options of document n at `indent`, one of each form.
std::string yaml_options(int n, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  const std::string id = std::to_string(n);
  // The indent goes before every line but the blank one in the script, so the block can stand at
  // the top level or below a key. The raw string leaves its escapes for the YAML reader to decode.
  // For n = 7, owner reads team '7', limits has max 50 and ratio 0.7, script keeps two extra
  // spaces before "indented", and banner folds to one line without a final newline.
  return pad + "# the options of document " + id + "\n" +                                                 //
         pad + R"(description: "app )" + id + R"( \u00e9t\u00e9, \"quoted\"")" + "\n" +                   //
         pad + "owner: 'team ''" + id + "'''\n" +                                                         //
         pad + "tags: [web, \"tier-" + id + "\", 'x:y', 10s]\n" +                                         //
         pad + "limits: {max: " + std::to_string(n * 7 + 1) + ", ratio: 0." + id + ", strict: true}\n" +  //
         pad + "script: |\n" + pad + "  echo start " + id + "\n" + pad + "    indented\n\n" +             //
         pad + "  echo end\n" +                                                                           //
         pad + "banner: >-\n" + pad + "  folded text of\n" + pad + "  document " + id + "\n" +            //
         pad + "paths:\n" + pad + "  - /srv/app" + id + "/logs/*.log\n" + pad + "  - \"/var/log/app" + id + ".log\"\n";
}

// The documents one import reads make one layer, which may hold at most
// kSpecKeyLimit keys: the Filebeat and Vector corpora are spread over
// configurations of 100 documents each, all imported in each iteration.
constexpr int kDocumentsPerConfig = 100;

// Integer division groups the documents: 0 to 99 go to config0/, 100 to 199 to config1/, and 999
// to config9/.
std::string config_of(int document) { return "config" + std::to_string(document / kDocumentsPerConfig) + "/"; }

// Imports the directories config_of names, in order, and gives their number, here 10. The first
// refusal ends the round and reaches run_import as its error.
template <class Import>
Result<int> import_each_config(const std::filesystem::path& root, Import import) {
  int configs = 0;
  // Rounds up, so a last configuration of fewer documents would be imported too: 1,050 documents
  // would make eleven.
  for (; configs * kDocumentsPerConfig < kYamlDocuments; ++configs) {
    // Each result is freed before the next import, so peak memory reflects one configuration's
    // layer at a time, not all ten.
    auto imported = import(root / ("config" + std::to_string(configs)));
    if (!imported) return imported.error();
  }
  return configs;
}

void BM_YamlCorpusFilebeat(benchmark::State& state) {
  TempDir dir;
  std::map<std::string, std::string> files;
  for (int i = 0; i < kYamlDocuments; ++i) {
    const std::string n = std::to_string(i);
    // Written again with the same text for each document of a configuration; the map keeps one, so
    // ten main files result.
    files[config_of(i) + "filebeat.yml"] =
        "filebeat.config.inputs:\n  enabled: true\n  path: ${path.config}/inputs.d/*.yml\n"
        "output.logstash: {hosts: [\"logstash:5044\"]}\n";
    // Each file lists two inputs. The second merges the first through its anchor, and its own
    // type, id and tags win over the merged ones. The options are indented by 2 to line up with
    // the keys of the list item.
    files[config_of(i) + "inputs.d/app" + n + ".yml"] =
        "- &first\n  type: log\n  id: app" + n + "\n" + yaml_options(i, 2) + "- <<: *first\n  type: tcp\n  id: app" +
        n + "-tcp\n  host: \"localhost:" + std::to_string(10000 + i) + "\"\n  tags: [tcp]\n  fields: {copy: yes}\n";
  }
  write_input_tree(dir.path(), files);
  run_import(state, [&] {
    return import_each_config(dir.path(), [](const std::filesystem::path& config) {
      return import_beats(BeatKind::Filebeat, config, ImportOptions{});
    });
  });
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_YamlCorpusFilebeat)->Unit(benchmark::kMillisecond);

void BM_YamlCorpusHiera(benchmark::State& state) {
  TempDir dir;
  std::map<std::string, std::string> files;
  files["hiera.yaml"] = kHieraConfig;
  files["data/common.yaml"] = kHieraCommon;
  for (int i = 0; i < kYamlDocuments; ++i) {
    const std::string n = std::to_string(i);
    // The options sit below `defaults`, where the anchor takes them as one mapping, and the exec
    // input merges them and adds its commands. Racks repeat every 40 nodes: node 45 is in r5.
    files["data/nodes/web" + n + ".example.com.yaml"] =
        "defaults: &defaults\n" + yaml_options(i, 2) + "telegraf::hostname: web" + n +
        "\ntelegraf::global_tags: {rack: r" + std::to_string(i % 40) + ", dc: fra}\n" +
        "telegraf::inputs:\n  exec:\n    - <<: *defaults\n      commands: [\"/usr/local/bin/check" + n + "\"]\n" +
        "  nginx:\n    - urls: [\"http://localhost/status\"]\n      response_timeout: 5s\n";
  }
  write_input_tree(dir.path(), files);
  run_import(state, [&] { return import_hiera(dir.path(), HieraImportOptions{}); });
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_YamlCorpusHiera)->Unit(benchmark::kMillisecond);

void BM_YamlCorpusVector(benchmark::State& state) {
  TempDir dir;
  std::map<std::string, std::string> files;
  for (int i = 0; i < kYamlDocuments; ++i) {
    const std::string n = std::to_string(i);
    files[config_of(i) + "vector.yaml"] =
        "data_dir: /var/lib/vector\nsinks:\n  out:\n    type: console\n    inputs: [\"*\"]\n"
        "    encoding: {codec: json}\n";
    // A source file holds the source's options at its top level, hence the indent of 0. The anchor
    // `paths` names the include list, which exclude reuses; it has nothing to do with the `paths`
    // key among the options.
    files[config_of(i) + "sources/app" + n + ".yaml"] =
        "type: file\ninclude: &paths\n  - /srv/app" + n + "/*.log\n" + yaml_options(i, 0) + "exclude: *paths\n";
  }
  write_input_tree(dir.path(), files);
  run_import(state, [&] {
    return import_each_config(
        dir.path(), [](const std::filesystem::path& config) { return import_vector(config, ImportOptions{}); });
  });
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_YamlCorpusVector)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
