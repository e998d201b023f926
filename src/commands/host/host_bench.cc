// `hosts` over a large fleet: every page read as it comes, then printed as
// a table or as JSON. Time should grow linearly with the pages, and memory
// stay about the printed text plus one page (run one benchmark per process
// and read its peak resident size to see the latter).
#include <string>

#include <benchmark/benchmark.h>

#include "api/testing/made_up_host.h"
#include "api/testing/paged_transport.h"
#include "commands/framework/command_context.h"
#include "commands/host/host_family.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

constexpr int kHostsPerPage = 1000;

// Pages of made-up hosts, each page built when asked for.
std::shared_ptr<HttpTransport> host_pages(int pages) {
  return std::make_shared<PagedTransport>(pages, kHostsPerPage, [](int index, bool) { return made_up_host(index); });
}

void BM_Hosts(benchmark::State& state) {
  const bool json = state.range(0) != 0;
  const int pages = static_cast<int>(state.range(1));
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = ".",
                           .cache_dir = "cache",
                           .client = host_pages(pages),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in,
                           .json = json};
  for (auto _ : state) {
    auto status = run_hosts_command(ctx, HostsArgs{});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["hosts"] = pages * kHostsPerPage;
  state.counters["out_bytes_per_run"] = static_cast<double>(out.bytes()) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Hosts)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
