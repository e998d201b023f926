// Member lookups and `user list` over a large tenant: 100 pages of 1,000
// members. Time should grow linearly with the pages, and memory stay about
// one copy of the gathered members plus one page for a lookup, the printed
// text plus one page for the listing (run one benchmark per process and
// read its peak resident size to see the latter).
#include <string>

#include <benchmark/benchmark.h>

#include "api/testing/paged_transport.h"
#include "commands/framework/command_context.h"
#include "commands/framework/resolvers.h"
#include "commands/testing/family_line.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

constexpr int kMembersPerPage = 1000;

// Pages of made-up members; the very last one is "needle".
std::shared_ptr<HttpTransport> member_pages(int pages) {
  return std::make_shared<PagedTransport>(pages, kMembersPerPage, [](int index, bool last) {
    const std::string n = last ? "needle" : std::to_string(index);
    return R"({"id": "u-)" + n + R"(", "kind": "local", "display_name": "Member )" + n + R"(", "subject": ")" + n +
           R"(", "email": ")" + n + R"(@example.com", "teams": ["ops", "dev"], "disabled": false})";
  });
}

void BM_ResolveMember(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{
      .cwd = ".", .cache_dir = "cache", .client = member_pages(pages), .stdout = out, .stderr = err, .stdin = in};
  for (auto _ : state) {
    auto id = resolve_member(ctx, "NEEDLE@example.com");
    if (!id) state.SkipWithError(id.error().to_string().c_str());
  }
  state.counters["members"] = pages * kMembersPerPage;
}

void BM_UserList(benchmark::State& state) {
  const bool json = state.range(0) != 0;
  const int pages = static_cast<int>(state.range(1));
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = ".",
                           .cache_dir = "cache",
                           .client = member_pages(pages),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in,
                           .json = json};
  for (auto _ : state) {
    auto status = run_family_line(ctx, "user", {"list"});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["members"] = pages * kMembersPerPage;
}

BENCHMARK(BM_ResolveMember)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserList)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
