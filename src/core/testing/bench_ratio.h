// A main for benchmarks that run one case at two sizes: the console report,
// then per case the medians at both sizes and their ratio beside the ratio
// of the sizes. Equal ratios mean the work grows linearly. Cases report
// their medians when they run with repetitions (`Repetitions(5)`).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace wick {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the report is mostly read from logs.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      medians_[run.run_name.function_name].emplace_back(std::stod(run.run_name.args), run.GetAdjustedRealTime());
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %12s %12s %10s %10s\n", "median", "small", "large", "ratio", "size ratio");
    for (const auto& [name, points] : medians_) {
      if (points.size() != 2) continue;
      std::printf("%-44s %12.3f %12.3f %10.2f %10.2f\n", name.c_str(), points[0].second, points[1].second,
                  points[1].second / points[0].second, points[1].first / points[0].first);
    }
  }

 private:
  std::map<std::string, std::vector<std::pair<double, double>>> medians_;
};

// Sets a case to run at `small` and `large`, five times each, reporting the
// aggregates only.
inline void at_two_sizes(benchmark::internal::Benchmark* b, std::int64_t small, std::int64_t large,
                         benchmark::TimeUnit unit = benchmark::kMillisecond) {
  b->Arg(small)->Arg(large)->Unit(unit)->Repetitions(5)->ReportAggregatesOnly(true);
}

inline int run_benchmarks_with_ratios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace wick
