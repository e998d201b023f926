// How `agents`, `agent tap` and `agent diagnostics download` scale with the
// size of what the server sends: 100 pages of agents, 100,000 tap events
// (memory must stay flat: each poll's reply is dropped before the next),
// and a 200 MB bundle, which is held once and written once.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "commands/agent/agent_family.h"
#include "commands/testing/fake_server_context.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// A tap of the one agent on host "web", with the grammar's defaults.
AgentTap tap_on_web() {
  AgentTap tap;
  tap.ref.host = "web";
  return tap;
}

// ru_maxrss is a high-water mark for the whole process: it never falls, so the difference of two
// readings shows only how far the peak rose between them. Linux reports it in KiB, hence the
// division by 1024 for MiB.
long peak_rss_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Builds one page of 1,000 agents as JSON text. Host names carry both page and index, so none
// repeats across pages. With i % 7 == 0, 143 agents a page (0, 7, ... 994) have an approval
// pending.
std::string agents_page(int page, int pages) {
  Json items = Json::array();
  for (int i = 0; i < 1000; ++i) {
    items.push_back({{"host_name", "host-" + std::to_string(page) + "-" + std::to_string(i)},
                     {"kind", "vector"},
                     {"version", "0.38.0"},
                     {"health", "healthy"},
                     {"sync", "in_sync"},
                     {"desired", {{"revision", 42}}},
                     {"applied", {{"revision", 41}}},
                     {"pending_approval", i % 7 == 0}});
  }
  Json reply = {{"items", std::move(items)}};
  // Each page names its successor and the last carries null: of 100 pages, page 0 gives "c1", page
  // 98 gives "c99" and page 99 gives null.
  reply["next_cursor"] = page + 1 < pages ? Json("c" + std::to_string(page + 1)) : Json();
  return reply.dump();
}

void BM_AgentsOverHundredPages(benchmark::State& state) {
  constexpr int kPages = 100;
  // Serialised once, ahead of the loop, so that building the JSON is not timed.
  std::vector<std::string> pages;
  for (int p = 0; p < kPages; ++p) pages.push_back(agents_page(p, kPages));
  for (auto _ : state) {
    // A new context each pass gives the command a full set of replies and an empty output; queuing
    // them stays off the clock.
    state.PauseTiming();
    FakeServerContext f;
    for (const std::string& page : pages) f.fake->reply(200, page);
    state.ResumeTiming();
    auto status = run_agents_command(f.ctx, AgentsArgs{});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
    benchmark::DoNotOptimize(f.out.text().size());
  }
  state.counters["agents"] = kPages * 1000;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024;
}
BENCHMARK(BM_AgentsOverHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 polls of 1,000 events each, then the closing empty poll.
void BM_TapHundredThousandEvents(benchmark::State& state) {
  Json events = Json::array();
  for (int i = 0; i < 1000; ++i) {
    events.push_back(
        {{"event",
          {{"component", "in"}, {"event", {{"message", "line " + std::to_string(i)}, {"host", "web-1"}, {"n", i}}}}}});
  }
  // One body serves all 100 polls. It already says "done" while carrying events, so only the empty
  // list in the closing reply tells the two apart.
  const std::string poll = Json{{"state", "done"}, {"events", events}, {"next", 1}}.dump();
  // Read once before the loop, so the growth spans all passes, their setup included.
  const long rss_before = peak_rss_kib();
  for (auto _ : state) {
    state.PauseTiming();
    FakeServerContext f;
    // Replies are queued in the order of the requests: the agent lookup, the new tap's id, then
    // the polls.
    f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})").reply(200, R"({"id": "t1"})");
    for (int i = 0; i < 100; ++i) f.fake->reply(200, poll);
    f.fake->reply(200, R"({"state": "done", "events": []})");
    state.ResumeTiming();
    auto status = run_agent_subcommand(f.ctx, tap_on_web(), [](auto) {});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
  }
  state.counters["events"] = 100000;
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak_rss_kib() - rss_before) / 1024;
}
BENCHMARK(BM_TapHundredThousandEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DownloadTwoHundredMegabyteBundle(benchmark::State& state) {
  // 200 << 20 is 209,715,200 bytes.
  const std::string bundle(200u << 20, 'z');
  TempDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    FakeServerContext f;
    f.ctx.cwd = dir.path();
    f.fake->reply(200, R"({"agents": [{"id": "e1", "kind": "elastic-agent"}]})")
        .reply(200, R"({"items": [{"action_id": "a1", "file_name": "b.zip"}]})")
        .reply(200, bundle);
    // Read after the replies are queued, so the bundle and the setup are already in the baseline.
    const long rss_before = peak_rss_kib();
    state.ResumeTiming();
    auto status =
        run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", std::nullopt}), [](auto) {});
    if (!status) state.SkipWithError(status.error().to_string().c_str());
    state.PauseTiming();
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak_rss_kib() - rss_before) / 1024;
    // The clock must be running again before the next pass calls PauseTiming.
    state.ResumeTiming();
  }
  // Widened to 64 bits before multiplying: two passes make 419,430,400 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bundle.size()));
}
BENCHMARK(BM_DownloadTwoHundredMegabyteBundle)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace wick
