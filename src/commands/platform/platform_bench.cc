// `platform catalog import` of a large bundle: the bytes should be held
// about once on their way to the transport (run one size per process and
// read its peak resident size; 100 MB of bundle should cost little more).
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "commands/framework/command_context.h"
#include "commands/testing/family_line.h"
#include "core/testing/temp_dir.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// Takes the bundle and answers at once; keeps only its size.
class BundleSink final : public HttpTransport {
 public:
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    received_ = request.body ? request.body->size() : 0;
    return ApiResponse{201, {}, R"({"id":"b-1"})"};
  }
  mutable std::size_t received_ = 0;
};

void BM_CatalogImport(benchmark::State& state) {
  const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
  TempDir dir;
  {
    std::ofstream file(dir.path() / "bundle.bin", std::ios::binary);
    const std::string chunk(1 << 20, '\x5a');
    for (std::size_t i = 0; i < megabytes; ++i) file << chunk;
  }
  CountingWriter out, err;
  MemoryReader in;
  auto sink = std::make_shared<BundleSink>();
  const CommandContext ctx{
      .cwd = dir.path(), .cache_dir = "cache", .client = sink, .stdout = out, .stderr = err, .stdin = in};
  for (auto _ : state) {
    auto status = run_family_line(ctx, "platform", {"catalog", "import", "bundle.bin"});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  if (sink->received_ != megabytes << 20) state.SkipWithError("the bundle arrived changed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (megabytes << 20)));
}

BENCHMARK(BM_CatalogImport)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
