// The preview texts at scale: the impact text of 10,000 groups, the
// validation text of 100,000 diagnostics under a 1,000-path filter, and the
// explain text of 10,000 entries, each also at a tenth of that size: the
// ratio of the medians should be about the ratio of the sizes.
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "commands/explain/explain_entry.h"
#include "commands/explain/explain_text.h"
#include "commands/impact/shared/impact_text.h"
#include "commands/validate/validate_render.h"
#include "core/json.h"
#include "core/testing/bench_ratio.h"

namespace wick {
namespace {

// Each group has a stage of its own and one of 97 owners, so no two share a key. The document is
// built before the timed loop, which leaves only the formatting measured.
void BM_FormatImpact(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  Json impact{{"agents_changed", groups}, {"distinct_artifacts", 3}, {"groups", Json::array()}};
  for (int i = 0; i < groups; ++i) {
    impact["groups"].push_back(
        Json{{"key", {{"owner", "team-" + std::to_string(i % 97)}, {"stage", "s" + std::to_string(i)}}}, {"count", i}});
  }
  std::size_t bytes = 0;
  // The size of the last text feeds the bytes counter, so a change in the output shows beside the
  // timings.
  for (auto _ : state) bytes = format_impact(impact, {"owner", "stage"}).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatImpact)->Apply([](auto* b) { at_two_sizes(b, 1000, 10000); });

void BM_FormatValidation(benchmark::State& state) {
  const int diagnostics = static_cast<int>(state.range(0));
  Json reply{{"ok", false}, {"diagnostics", Json::array()}, {"checked", {{"files", 3}, {"artifacts", 2}}}};
  // Every third diagnostic, starting with the first, is an error and the rest are warnings. The
  // file names cycle through 5,000 paths, so larger runs repeat them.
  for (int i = 0; i < diagnostics; ++i) {
    reply["diagnostics"].push_back(Json{{"level", "spec"},
                                        {"severity", i % 3 ? "warning" : "error"},
                                        {"code", "spec.x"},
                                        {"message", "m"},
                                        {"file", "layers/f" + std::to_string(i % 5000) + ".toml"}});
  }
  std::set<std::string> filter;
  // Holds f0 to f999, a fifth of the 5,000 names. With 10,000 diagnostics, 2,000 therefore name a
  // path in the filter and 8,000 do not.
  for (int i = 0; i < 1000; ++i) filter.insert("layers/f" + std::to_string(i) + ".toml");
  std::size_t bytes = 0;
  for (auto _ : state) bytes = format_validation(reply, filter, false).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatValidation)->Apply([](auto* b) { at_two_sizes(b, 10000, 100000); });

void BM_ExplainText(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  Json reply{{"entries", Json::array()}};
  for (int i = 0; i < entries; ++i) {
    // Each entry carries a winner and one overridden item, so the nested parts grow in step with
    // the entry count.
    reply["entries"].push_back(
        Json{{"path", "inputs.cpu" + std::to_string(i)},
             {"value", i},
             {"winner", {{"file", "layers/a.toml"}, {"precedence", 200}, {"value", i}}},
             {"overridden", Json::array({Json{{"file", "f.toml"}, {"template_file", "t.toml"}, {"use", "u"}}})}});
  }
  std::size_t bytes = 0;
  // Reading the entries sits inside the loop, so the time covers both the walk over the JSON and
  // the writing of the text.
  for (auto _ : state) bytes = render_explain_text(read_explain_entries(reply, read_explain_step)).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExplainText)->Apply([](auto* b) { at_two_sizes(b, 1000, 10000); });

}  // namespace
}  // namespace wick

// The project's own runner takes the place of the stock benchmark main and gets the arguments
// unchanged. It sits outside the namespace because main must be global.
int main(int argc, char** argv) { return wick::run_benchmarks_with_ratios(argc, argv); }
