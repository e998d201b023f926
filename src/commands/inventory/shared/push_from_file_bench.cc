// Pushing a 100 MB file: read once, handed to the transport as the body,
// never copied again. Time should be linear in the size, and memory about
// one copy of the file (run one benchmark per process and read its peak
// resident size).
#include <unistd.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "commands/framework/command_context.h"
#include "commands/inventory/shared/push_from_file.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// Accepts any push and answers with a small connection run.
class PushSink final : public HttpTransport {
 public:
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    received_ += request.body ? request.body->size() : 0;
    return ApiResponse{202, {}, R"({"id": "r1", "state": "applied", "effect": {"records": 1}})"};
  }
  mutable std::size_t received_ = 0;
};

void BM_PushFile(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  char dir_template[] = "/tmp/wick-push-bench-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const std::string file = dir + "/records.csv";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const std::string row = "host-000000,env=prod;rack=r17;zone=eu-west-1\n";
    for (std::size_t written = 0; written < size; written += row.size()) std::fwrite(row.data(), 1, row.size(), f);
    std::fclose(f);
  }
  auto sink = std::make_shared<PushSink>();
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = dir, .cache_dir = "cache", .client = sink, .stdout = out, .stderr = err, .stdin = in};
  for (auto _ : state) {
    auto status = push_from_file(ctx, "/api/v1/connections/c", "records.csv", false);
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(sink->received_));
  std::remove(file.c_str());
  rmdir(dir.c_str());
}

BENCHMARK(BM_PushFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
