// Wall-clock timing for the benchmarks: the best of a few runs.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

namespace wick::testing {

inline void report_best(const char* name, int runs, const std::function<void()>& body) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("%-55s %10.1f ms\n", name, best);
}

}  // namespace wick::testing
