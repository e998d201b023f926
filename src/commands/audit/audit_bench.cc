// `audit events` and `platform audit` over 100 pages of 1,000 events. Time
// should grow linearly with the pages, and memory stay about one copy of
// the gathered events plus one page (run one benchmark per process and read
// its peak resident size to see the latter).
#include <string>

#include <benchmark/benchmark.h>

#include "commands/testing/family_line.h"
#include "output/byte_stream.h"
#include "output/command_context.h"

namespace wick {
namespace {

constexpr int kEventsPerPage = 1000;

// Serves `pages` pages of made-up events, and one tenant for any search.
class EventPages final : public HttpTransport {
 public:
  explicit EventPages(int pages) : pages_(pages) {}
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    if (request.path.find("/platform/tenants") != std::string::npos) {
      return ApiResponse{200, {}, R"({"items":[{"slug":"acme","id":"t-1"}]})"};
    }
    int page = 0;
    if (const std::size_t at = request.path.find("cursor=p"); at != std::string::npos) {
      page = std::stoi(request.path.substr(at + 8));
    }
    std::string body = R"({"items": [)";
    for (int i = 0; i < kEventsPerPage; ++i) {
      const std::string n = std::to_string(page * kEventsPerPage + i);
      if (i) body += ',';
      body += R"({"seq": )" + n + R"(, "ts": "2026-01-01T00:00:00.123456+00:00", "actor_id": "u-)" + n +
              R"(", "action": "host.label", "object_kind": "host", "object_id": "web-)" + n +
              R"(", "details": {"key": "team", "before": "ops", "after": "dev"}})";
    }
    body += "]";
    if (page + 1 < pages_) body += R"(, "next_cursor": "p)" + std::to_string(page + 1) + '"';
    body += "}";
    return ApiResponse{200, {}, std::move(body)};
  }

 private:
  int pages_;
};

class CountingWriter final : public ByteWriter {
 public:
  Status write_all(std::string_view bytes) override {
    bytes_ += bytes.size();
    return {};
  }
  Status flush() override { return {}; }
  std::size_t bytes_ = 0;
};

class NoInput final : public ByteReader {
 public:
  Result<std::size_t> read(char*, std::size_t) override { return std::size_t{0}; }
};

void run_events(benchmark::State& state, TopCommand command, const std::vector<std::string>& args) {
  const bool json = state.range(0) != 0;
  const int pages = static_cast<int>(state.range(1));
  CountingWriter out, err;
  NoInput in;
  const CommandContext ctx{.cwd = ".", .cache_dir = "cache", .client = std::make_shared<EventPages>(pages),
                           .stdout = out, .stderr = err, .stdin = in, .json = json};
  for (auto _ : state) {
    auto status = run_family_line(ctx, command, args);
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["events"] = pages * kEventsPerPage;
  state.counters["out_bytes_per_run"] = static_cast<double>(out.bytes_) / static_cast<double>(state.iterations());
}

void BM_AuditEvents(benchmark::State& state) {
  run_events(state, TopCommand::Audit, {"events", "--object", "host/web", "--action", "host.label"});
}

void BM_PlatformAudit(benchmark::State& state) {
  run_events(state, TopCommand::Platform, {"audit", "--tenant", "acme"});
}

BENCHMARK(BM_AuditEvents)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformAudit)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
