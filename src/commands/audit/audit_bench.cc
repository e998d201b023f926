// `audit events` and `platform audit` over 100 pages of 1,000 events. Time
// should grow linearly with the pages, and memory stay about the printed
// text plus one page (run one benchmark per process and read its peak
// resident size to see the latter).
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "api/testing/paged_transport.h"
#include "commands/framework/command_context.h"
#include "commands/testing/family_line.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

constexpr int kEventsPerPage = 1000;

// Pages of made-up events, and one tenant for any search.
class EventPages final : public HttpTransport {
 public:
  explicit EventPages(int pages)
      : events_(pages, kEventsPerPage, [](int index, bool) {
          const std::string n = std::to_string(index);
          return R"({"seq": )" + n + R"(, "ts": "2026-01-01T00:00:00.123456+00:00", "actor_id": "u-)" + n +
                 R"(", "action": "host.label", "object_kind": "host", "object_id": "web-)" + n +
                 R"(", "details": {"key": "team", "before": "ops", "after": "dev"}})";
        }) {}
  std::optional<std::string> transport_base_url() const override { return events_.transport_base_url(); }
  Result<ApiResponse> send(ApiRequest request) const override {
    if (request.path.find("/platform/tenants") != std::string::npos) {
      return ApiResponse{200, {}, R"({"items":[{"slug":"acme","id":"t-1"}]})"};
    }
    return events_.send(std::move(request));
  }

 private:
  PagedTransport events_;
};

void run_events(benchmark::State& state, std::string_view command, const std::vector<std::string>& args) {
  const bool json = state.range(0) != 0;
  const int pages = static_cast<int>(state.range(1));
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = ".",
                           .cache_dir = "cache",
                           .client = std::make_shared<EventPages>(pages),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in,
                           .json = json};
  for (auto _ : state) {
    auto status = run_family_line(ctx, command, args);
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["events"] = pages * kEventsPerPage;
  state.counters["out_bytes_per_run"] = static_cast<double>(out.bytes()) / static_cast<double>(state.iterations());
}

void BM_AuditEvents(benchmark::State& state) {
  run_events(state, "audit", {"events", "--object", "host/web", "--action", "host.label"});
}

void BM_PlatformAudit(benchmark::State& state) { run_events(state, "platform", {"audit", "--tenant", "acme"}); }

BENCHMARK(BM_AuditEvents)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformAudit)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
