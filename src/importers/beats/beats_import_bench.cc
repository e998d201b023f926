// The Beats import on a large host: a directory of Beat instances (one, then
// four) whose inputs.d holds 2,000 input files, imported end to end
// (finding, reading, converting, rendering and checking the layer, routes
// and Secrets). Every instance reads all input files, so four instances
// make four times the inputs. Peak memory is the process's resident
// high-water mark.
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "core/testing/temp_dir.h"
#include "importers/beats/beats_import.h"
#include "importers/testing/input_tree.h"
#include "importers/testing/peak_memory.h"

namespace wick {
namespace {

std::map<std::string, std::string> host_tree(int beats) {
  std::map<std::string, std::string> files;
  for (int b = 0; b < beats; ++b) {
    files["filebeat-" + std::to_string(b) + ".yml"] =
        "filebeat.config.inputs:\n  enabled: true\n  path: ${path.config}/inputs.d/*.yml\n"
        "filebeat.inputs:\n  - type: log\n    paths: [/var/log/beat" +
        std::to_string(b) +
        "/*.log]\n"
        "fields: {host_group: web}\nprocessors:\n  - add_host_metadata: ~\n"
        "output.elasticsearch:\n  hosts: [\"https://es:9200\"]\n  password: \"${ES_PWD}\"\n"
        "  ssl.key_passphrase: secret\n  index: logs-%{+yyyy.MM.dd}\n";
  }
  for (int i = 0; i < 2000; ++i) {
    std::string n = std::to_string(i);
    files["inputs.d/app" + n + ".yml"] =
        "- type: log\n  id: app" + n + "\n  paths: [/srv/app" + n +
        "/logs/*.log]\n"
        "  json.keys_under_root: true\n  json.message_key: msg\n  multiline.pattern: '^\\['\n"
        "  multiline.negate: true\n  multiline.match: after\n  close_inactive: 5m\n  scan_frequency: 10s\n"
        "  fields: {app: app" +
        n +
        "}\n"
        "- type: tcp\n  id: app" +
        n + "-tcp\n  host: \"localhost:" + std::to_string(10000 + i) + "\"\n";
  }
  return files;
}

void BM_BeatsHost2000InputFiles(benchmark::State& state) {
  TempDir dir;
  write_input_tree(dir.path(), host_tree(static_cast<int>(state.range(0))));
  std::size_t instances = 0;
  for (auto _ : state) {
    auto layer = import_beats(BeatKind::Filebeat, dir.path(), ImportOptions{});
    if (!layer) {
      state.SkipWithError(layer.error().to_string().c_str());
      break;
    }
    instances = layer->instances.size();
    benchmark::DoNotOptimize(layer);
  }
  state.counters["instances"] = static_cast<double>(instances);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_BeatsHost2000InputFiles)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
}  // namespace wick
