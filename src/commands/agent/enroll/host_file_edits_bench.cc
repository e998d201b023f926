// Enrollment's edits of the agents' host files, and `--reuse`, at scale:
// a `logstash.yml` and environment files of 100,000 and 200,000 lines (the
// managed block halfway down, the operator's lines around it), and
// `agent enroll --reuse` reading a 10 MB and a 20 MB `--out` file whose
// token comes last. Each runs at both sizes, five times; the ratio of the
// medians printed at the end is about 2 when the work grows linearly.
#include <string>

#include <benchmark/benchmark.h>

#include "commands/agent/enroll/enroll_agent.h"
#include "commands/agent/enroll/host_file_edits.h"
#include "commands/testing/fake_server_context.h"
#include "core/testing/bench_ratio.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

constexpr const char* kSettingsBlock =
    "# BEGIN glimmerwick\npath.config: https://h/agent/v1/logstash/wka_new/pipeline.conf\n"
    "config.reload.automatic: true\n# END glimmerwick\n";
constexpr const char* kEnvironmentBlock =
    "# BEGIN glimmerwick\nGLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_new/pipeline.conf\n"
    "SSL_CERT_FILE=/etc/logstash/glimmerwick/ca.pem\n# END glimmerwick\n";

// `lines` lines of `line(i)`, with an old managed block halfway down.
template <class Line>
std::string file_of(std::int64_t lines, const char* old_block, Line line) {
  std::string text;
  for (std::int64_t i = 0; i < lines; ++i) {
    if (i == lines / 2) text += old_block;
    text += line(i);
  }
  return text;
}

std::string yml_of(std::int64_t lines) {
  return file_of(lines, "# BEGIN glimmerwick\npath.config: /old\n# END glimmerwick\n", [](std::int64_t i) {
    return i % 3 == 0 ? "  nested" + std::to_string(i) + ": value\n"
                      : "pipeline.key" + std::to_string(i) + ": value # comment\n";
  });
}

std::string environment_of(std::int64_t lines) {
  return file_of(lines, "# BEGIN glimmerwick\nGLIMMERWICK_CONFIG_URL=/old\n# END glimmerwick\n", [](std::int64_t i) {
    return i % 5 == 0 ? "export  VAR_" + std::to_string(i) + "=\"some value\"\r\n"
                      : "VAR_" + std::to_string(i) + "=value\n";
  });
}

std::string vector_environment_of(std::int64_t lines) {
  return file_of(lines, "", [](std::int64_t i) {
    return i % 4 == 0 ? "  VECTOR_CONFIG=/etc/vector/old" + std::to_string(i) + ".toml\r\n"
                      : "VECTOR_CONFIGX_" + std::to_string(i) + "=1\n";
  });
}

// One edit of a file of `state.range(0)` lines made by `file_of_lines`.
void BM_Edit(benchmark::State& state, std::string (*file_of_lines)(std::int64_t),
             Result<std::string> (*edit)(std::string_view)) {
  const std::string text = file_of_lines(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto edited = edit(text);
    if (!edited) state.SkipWithError(edited.error().to_string().c_str());
    bytes = edited ? edited->size() : 0;
  }
  state.counters["out_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

Result<std::string> logstash_settings(std::string_view yml) { return apply_logstash_settings(yml, kSettingsBlock); }
Result<std::string> environment_block(std::string_view env) { return apply_environment_block(env, kEnvironmentBlock); }
Result<std::string> vector_config_lines(std::string_view env) { return strip_vector_config_lines(env); }

// The `--out` file of an earlier enrollment, `megabytes` long, its token
// on the last line.
std::string out_file(EnrollKind kind, std::int64_t megabytes) {
  const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
  std::string text;
  text.reserve(size + 256);
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += kind == EnrollKind::Vector ? "  option_" + std::to_string(i) + " = \"value\"\n"
                                       : "OTHER_" + std::to_string(i) + "=value\n";
  }
  switch (kind) {
    case EnrollKind::Vector:
      return text + "[sinks.x.request.headers]\n  Authorization = \"Bearer wka_old\"\n";
    case EnrollKind::Logstash:
      return text +
             "# BEGIN glimmerwick\nGLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_old/pipeline.conf\n"
             "# END glimmerwick\n";
    default:
      return text + "TELEGRAF_CONTROLLER_TOKEN=wkt_old\n";
  }
}

// `agent enroll KIND --reuse --out FILE`: the file read, its token found,
// the probe answered "still enrolled" by an in-memory listener.
void BM_ReuseOutFile(benchmark::State& state, EnrollKind kind) {
  TempDir dir;
  const std::string text = out_file(kind, state.range(0));
  write_test_file(dir.path() / "out", text);
  AgentEnroll args;
  args.agent = kind;
  args.token = "wke_x";
  args.out = "out";
  args.reuse = true;
  args.hostname = "web";
  args.agent_url = "https://listener.invalid";
  for (auto _ : state) {
    state.PauseTiming();
    FakeServerContext f;
    f.ctx.cwd = dir.path();
    f.fake->reply(200, "{}");
    state.ResumeTiming();
    auto status = enroll_agent(f.ctx, args);
    if (!status || f.requests().size() != 1) state.SkipWithError("the probe did not keep the enrollment");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void edits_at(benchmark::internal::Benchmark* b) { at_two_sizes(b, 100000, 200000); }
void megabytes_at(benchmark::internal::Benchmark* b) { at_two_sizes(b, 10, 20); }

BENCHMARK_CAPTURE(BM_Edit, apply_logstash_settings, yml_of, logstash_settings)->Apply(edits_at);
BENCHMARK_CAPTURE(BM_Edit, apply_environment_block, environment_of, environment_block)->Apply(edits_at);
BENCHMARK_CAPTURE(BM_Edit, strip_vector_config_lines, vector_environment_of, vector_config_lines)->Apply(edits_at);
BENCHMARK_CAPTURE(BM_ReuseOutFile, telegraf, EnrollKind::Telegraf)->Apply(megabytes_at);
BENCHMARK_CAPTURE(BM_ReuseOutFile, vector, EnrollKind::Vector)->Apply(megabytes_at);
BENCHMARK_CAPTURE(BM_ReuseOutFile, logstash, EnrollKind::Logstash)->Apply(megabytes_at);

}  // namespace
}  // namespace wick

int main(int argc, char** argv) { return wick::run_benchmarks_with_ratios(argc, argv); }
