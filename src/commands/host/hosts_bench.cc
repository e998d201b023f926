// `hosts` over a large fleet: every page gathered, then printed as a table
// or as JSON. Time should grow linearly with the pages, and memory stay
// about one copy of the gathered hosts plus one page (run one benchmark per
// process and read its peak resident size to see the latter).
#include <string>

#include <benchmark/benchmark.h>

#include "commands/host/host_command.h"
#include "output/byte_stream.h"
#include "output/command_context.h"

namespace wick {
namespace {

constexpr int kHostsPerPage = 1000;

// Serves `pages` pages of made-up hosts, each page built when asked for.
class HostPages final : public HttpTransport {
 public:
  explicit HostPages(int pages) : pages_(pages) {}
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    int page = 0;
    if (const std::size_t at = request.path.find("cursor=p"); at != std::string::npos) {
      page = std::stoi(request.path.substr(at + 8));
    }
    std::string body = R"({"items": [)";
    for (int i = 0; i < kHostsPerPage; ++i) {
      const std::string n = std::to_string(page * kHostsPerPage + i);
      if (i) body += ',';
      body += R"({"name": "host-)" + n + R"(", "kind": "server", "owner": "team-)" + std::to_string(i % 7) +
              R"(", "last_seen_at": "2024-05-01T12:34:56.789012+00:00", "labels": {"env": "prod", "rack": ")" + n +
              R"("}})";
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

void BM_Hosts(benchmark::State& state) {
  const bool json = state.range(0) != 0;
  const int pages = static_cast<int>(state.range(1));
  CountingWriter out, err;
  NoInput in;
  const CommandContext ctx{.cwd = ".", .cache_dir = "cache", .client = std::make_shared<HostPages>(pages),
                           .stdout = out, .stderr = err, .stdin = in, .json = json};
  for (auto _ : state) {
    auto status = run_hosts_command(ctx, HostsArgs{});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["hosts"] = pages * kHostsPerPage;
  state.counters["out_bytes_per_run"] = static_cast<double>(out.bytes_) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Hosts)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
