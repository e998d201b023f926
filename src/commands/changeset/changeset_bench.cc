// `changeset submit` of a working copy with 10,000 changed files into an
// open change set whose file listing comes in 10 pages of 1,000 paths (half
// of them no longer changed locally, so they go back to their base
// content). Reading the tree, diffing and building the one files PATCH
// should grow linearly with the files; the server side is an in-memory
// stand-in, so the figure is the client's own work.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "commands/changeset/submit_working_copy.h"
#include "commands/framework/command_context.h"
#include "core/testing/temp_dir.h"
#include "output/byte_stream.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

constexpr int kPages = 10;
constexpr int kPerPage = 1000;

std::string file_name(int i) { return "layers/f" + std::to_string(i) + ".toml"; }

class SubmitServer final : public HttpTransport {
 public:
  std::optional<std::string> transport_base_url() const override { return "https://bench.invalid"; }
  Result<ApiResponse> send(ApiRequest request) const override {
    const std::string& p = request.path;
    if (p.find("/files?include_content=false") != std::string::npos) {
      int page = 0;
      if (const std::size_t at = p.find("cursor=p"); at != std::string::npos) page = std::stoi(p.substr(at + 8));
      std::string body = R"({"items":[)";
      for (int i = 0; i < kPerPage; ++i) {
        if (i) body += ',';
        // Odd listed files are not changed locally any more.
        body += R"({"path":")" + file_name(2 * (page * kPerPage + i) + 1) + R"("})";
      }
      body += "]";
      if (page + 1 < kPages) body += R"(,"next_cursor":"p)" + std::to_string(page + 1) + '"';
      return ApiResponse{200, {}, body + "}"};
    }
    if (p.ends_with("/validate")) return ApiResponse{202, {}, R"({"id":"op1","state":"queued"})"};
    return ApiResponse{
        200, {}, R"({"id":"cs-1","number":12,"state":"draft","base_revision":4,"title":"t","files_changed":1})"};
  }
};

void BM_SubmitUpdate(benchmark::State& state) {
  TempDir dir;
  const auto& root = dir.path();
  std::filesystem::create_directories(root / ".glimmerwick/base/layers");
  std::filesystem::create_directories(root / "layers");
  write_test_file(root / ".glimmerwick/base.json",
                  R"({"revision": 4, "change_set": {"id": "cs-1", "number": 12, "state": "draft"}})");
  const int files = kPages * kPerPage * 2;
  for (int i = 0; i < files; ++i) {
    write_test_file(root / ".glimmerwick/base" / file_name(i), "base " + std::to_string(i) + "\n");
    // Even files changed: 10,000 changed files.
    write_test_file(root / file_name(i), (i % 2 ? "base " : "changed ") + std::to_string(i) + "\n");
  }
  CountingWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = root,
                           .cache_dir = "cache",
                           .client = std::make_shared<SubmitServer>(),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in,
                           .no_wait = true};
  for (auto _ : state) {
    auto status = submit_working_copy(ctx, "t", std::nullopt);
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["changed"] = files / 2;
}
BENCHMARK(BM_SubmitUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wick
