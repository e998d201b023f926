// `connection run` following an operation through 10,000 polls without
// pause: time should grow linearly with the polls and memory stay flat
// (run one size per process and compare peak resident sizes).
#include <string>

#include <benchmark/benchmark.h>

#include "commands/framework/command_context.h"
#include "commands/testing/family_line.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// The run starts, its operation reports progress `polls` times, then
// succeeds; the newest run is applied.
class SlowOperation final : public HttpTransport {
 public:
  explicit SlowOperation(int polls) : polls_(polls) {}
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    if (request.path.ends_with("/run")) {
      seen_ = 0;
      return ApiResponse{202, {}, R"({"id":"op-1","kind":"connection run","state":"queued"})"};
    }
    if (request.path.starts_with("/api/v1/operations/")) {
      if (++seen_ >= polls_) return ApiResponse{200, {}, R"({"id":"op-1","state":"succeeded"})"};
      return ApiResponse{200,
                         {},
                         R"({"id":"op-1","kind":"connection run","state":"running","progress":)" +
                             std::to_string(static_cast<double>(seen_) / polls_) + "}"};
    }
    return ApiResponse{200, {}, R"({"items":[{"id":"r-1","state":"applied","effect":{"hosts_changed":3}}]})"};
  }

 private:
  int polls_;
  mutable int seen_ = 0;
};

void BM_ConnectionRunWait(benchmark::State& state) {
  const int polls = static_cast<int>(state.range(0));
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = ".",
                           .cache_dir = "cache",
                           .poll_interval = std::chrono::milliseconds(0),
                           .client = std::make_shared<SlowOperation>(polls),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in};
  for (auto _ : state) {
    auto status = run_family_line(ctx, "connection", {"run", "ldap"});
    if (!status || *status != 0) state.SkipWithError("the run did not succeed");
  }
  state.counters["polls"] = polls;
}

BENCHMARK(BM_ConnectionRunWait)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
