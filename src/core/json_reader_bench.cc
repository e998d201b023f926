// The two JSON readers on a page of 1,000 hosts as the server lists them
// (150 kB): the quick one-pass reader against nlohmann's parser.
#include <string>

#include <benchmark/benchmark.h>

#include "core/json.h"
#include "core/json_reader.h"

namespace wick {
namespace {

std::string host_page(int hosts) {
  std::string text = R"({"items": [)";
  for (int i = 0; i < hosts; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) text += ",";
    text += R"({"name": "host-)" + n + R"(", "kind": "server", "owner": "team-)" + std::to_string(i % 7) +
            R"(", "last_seen_at": "2024-05-01T12:34:56.789012+00:00", "labels": {"env": "prod", "rack": ")" + n +
            R"("}})";
  }
  return text + R"(], "next_cursor": "p1"})";
}

template <std::optional<Json> (*read)(std::string_view)>
void BM_ReadHostPage(benchmark::State& state) {
  const std::string text = host_page(1000);
  for (auto _ : state) {
    auto value = read(text);
    if (!value) state.SkipWithError("not read");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadHostPage<read_json_quickly>)->Name("quick")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHostPage<read_json_fully>)->Name("full")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
