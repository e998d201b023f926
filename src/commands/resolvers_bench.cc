// Member lookups and `user list` over a large tenant: 100 pages of 1,000
// members. Time should grow linearly with the pages and memory stay about
// one copy of the gathered members plus one page (run one benchmark per
// process and read its peak resident size to see the latter).
#include <string>

#include <benchmark/benchmark.h>

#include "commands/resolvers.h"
#include "commands/testing/family_line.h"
#include "output/byte_stream.h"
#include "output/command_context.h"

namespace wick {
namespace {

constexpr int kMembersPerPage = 1000;

// Serves `pages` pages of made-up members; the very last one is "needle".
class MemberPages final : public HttpTransport {
 public:
  explicit MemberPages(int pages) : pages_(pages) {}
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    int page = 0;
    if (const std::size_t at = request.path.find("cursor=p"); at != std::string::npos) {
      page = std::stoi(request.path.substr(at + 8));
    }
    std::string body = R"({"items": [)";
    for (int i = 0; i < kMembersPerPage; ++i) {
      const bool last = page + 1 == pages_ && i + 1 == kMembersPerPage;
      const std::string n = last ? "needle" : std::to_string(page * kMembersPerPage + i);
      if (i) body += ',';
      body += R"({"id": "u-)" + n + R"(", "kind": "local", "display_name": "Member )" + n + R"(", "subject": ")" +
              n + R"(", "email": ")" + n + R"(@example.com", "teams": ["ops", "dev"], "disabled": false})";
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

void BM_ResolveMember(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  CountingWriter out, err;
  NoInput in;
  const CommandContext ctx{.cwd = ".", .cache_dir = "cache", .client = std::make_shared<MemberPages>(pages),
                           .stdout = out, .stderr = err, .stdin = in};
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
  NoInput in;
  const CommandContext ctx{.cwd = ".", .cache_dir = "cache", .client = std::make_shared<MemberPages>(pages),
                           .stdout = out, .stderr = err, .stdin = in, .json = json};
  for (auto _ : state) {
    auto status = run_family_line(ctx, TopCommand::User, {"list"});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["members"] = pages * kMembersPerPage;
}

BENCHMARK(BM_ResolveMember)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserList)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
