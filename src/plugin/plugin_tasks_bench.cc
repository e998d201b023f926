// The two plug-in commands' runs at full size, beside the same plug-in C
// source built natively:
//   telegraf-parse: 100,000 line-protocol samples through the working
//     Telegraf-parser test plug-in (Base64 decoding, line-protocol parsing,
//     metrics and sorted line protocol written back);
//   vector-vrl: 100,000 events read from JSON lines through the working
//     remap test plug-in (each event read into a tree, six statements run,
//     event and output written back).
// Each round measures, in turn: compiling the module (a fresh runtime over
// an empty compiled-module directory), loading it from that directory (a
// fresh runtime, as the next command would), the module's run alone over a
// request text written beforehand (what the run time limit governs), the
// whole run with the host's request writing and answer reading (the answer
// record released too), the command's task body (load from the directory
// and run), and the native answer function over the same request text; and
// on their own the two host steps of the whole run: writing the request and
// reading the answer. Rounds alternate which side goes first, and whether
// the module run alone or the whole run comes first; medians are printed
// with the whole-run-to-module-run ratio (of the medians, and the median of
// each round's own), the wasm-to-native ratio, the headroom under the run
// time limit and the load average before and after.
// An optional argument gives the number of rounds (5 by default).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/json.h"
#include "core/testing/load_average.h"
#include "plugin/json_record_reader.h"
#include "plugin/module_cache.h"
#include "plugin/plugin_limits.h"
#include "plugin/plugin_run.h"
#include "plugin/plugin_runtime.h"
#include "plugin/plugin_tasks.h"
#include "plugin/plugin_time.h"
#include "plugin/telegraf_parser.h"
#include "plugin/testing/fixtures.h"
#include "plugin/vrl_program.h"

extern "C" {
char* line_protocol_answer(const char* request, std::size_t length, std::size_t* answer_length);
char* vrl_remap_answer(const char* request, std::size_t length, std::size_t* answer_length);
}

namespace {

using namespace wick;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 100'000;
const char* kDefaultTime = "2024-05-01T12:00:00Z";

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "plugin_tasks_bench: %s\n", what.c_str());
  std::exit(1);
}

template <class T>
T must(Result<T> result, const char* what) {
  if (!result) die(std::string(what) + ": " + result.error().to_string());
  return std::move(result).value();
}

std::vector<std::uint8_t> module_bytes(const std::string& name) {
  const std::string path = wick::testing::fixture_module_path(name).string();
  std::ifstream in(path, std::ios::binary);
  if (!in) die("missing test module " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double seconds_of(const std::function<void()>& body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string native_answer(char* (*answer)(const char*, std::size_t, std::size_t*), const std::string& request) {
  std::size_t length = 0;
  char* bytes = answer(request.data(), request.size(), &length);
  std::string out(bytes, length);
  std::free(bytes);
  return out;
}

struct Figures {
  std::vector<double> compile, load, module_run, host_run, task, native, request, answer;
  // Page faults of the two host steps.
  std::vector<double> request_faults, answer_faults;
};

struct Workload {
  const char* title;
  std::vector<std::uint8_t> module;
  std::string request_json;
  char* (*native)(const char*, std::size_t, std::size_t*);
  // The whole run on a runtime holding the module: request written, module
  // run, answer read and checked.
  std::function<void(PluginRuntime&, const std::vector<std::uint8_t>&)> host_run;
  // The command's task body over a compiled-module directory.
  std::function<void(const fs::path&, const std::vector<std::uint8_t>&)> task;
  // The host's two steps alone: the request written, the answer read (and
  // released).
  std::function<void()> write_request;
  std::function<void(std::string)> read_answer;
};

void measure(const Workload& w, int rounds, const fs::path& scratch) {
  const PluginLimits limits = command_plugin_limits(scratch);
  const UtcTime time = must(parse_default_time(kDefaultTime), "default time");
  const std::string load_before = load_average();
  std::printf("%s: request %.1f MiB (limit %.0f MiB)\n", w.title, w.request_json.size() / 1048576.0,
              limits.request_bytes / 1048576.0);

  // The two builds must give the same answer, or the comparison is void.
  const std::string native_out = native_answer(w.native, w.request_json);
  {
    auto runtime = must(new_plugin_runtime(command_plugin_limits(scratch / "check")), "runtime");
    const std::string wasm_out =
        must(run_module_output(*runtime, ModuleRef::bytes(w.module), std::string(w.request_json), time), "module run");
    if (wasm_out != native_out) die(std::string(w.title) + ": the wasm and native answers differ");
    std::printf("%s: answer %.1f MiB (output limit %.0f MiB), identical from both builds\n", w.title,
                wasm_out.size() / 1048576.0, limits.stdout_bytes / 1048576.0);
  }

  Figures f;
  for (int round = 0; round < rounds; ++round) {
    const fs::path dir = scratch / ("round-" + std::to_string(round));
    const auto wasm_side = [&] {
      ModuleId id{};
      {
        auto fresh = must(new_plugin_runtime(command_plugin_limits(dir)), "runtime");
        f.compile.push_back(seconds_of([&] { id = must(load_or_compile_module(*fresh, w.module), "compile"); }));
      }
      auto runtime = must(new_plugin_runtime(command_plugin_limits(dir)), "runtime");
      f.load.push_back(seconds_of([&] { id = must(load_or_compile_module(*runtime, w.module), "cached load"); }));
      std::string answer;
      const auto module_run = [&] {
        std::string request = w.request_json;
        f.module_run.push_back(seconds_of([&] {
          answer = must(run_module_output(*runtime, ModuleRef::id(id), std::move(request), time), "module run");
        }));
      };
      const auto host_run = [&] { f.host_run.push_back(seconds_of([&] { w.host_run(*runtime, w.module); })); };
      if (round % 2 == 0) {
        module_run();
        host_run();
      } else {
        host_run();
        module_run();
      }
      long faults = minor_faults();
      f.request.push_back(seconds_of(w.write_request));
      f.request_faults.push_back(static_cast<double>(minor_faults() - faults));
      std::string answer_copy = answer;
      faults = minor_faults();
      f.answer.push_back(seconds_of([&] { w.read_answer(std::move(answer_copy)); }));
      f.answer_faults.push_back(static_cast<double>(minor_faults() - faults));
      f.task.push_back(seconds_of([&] { w.task(dir, w.module); }));
    };
    const auto native_side = [&] { f.native.push_back(seconds_of([&] { native_answer(w.native, w.request_json); })); };
    if (round % 2 == 0) {
      wasm_side();
      native_side();
    } else {
      native_side();
      wasm_side();
    }
  }

  const double limit = std::chrono::duration<double>(limits.time_limit).count();
  const double run = median(f.module_run);
  std::printf("%s, medians of %d rounds:\n", w.title, rounds);
  const auto row = [](const char* what, const std::vector<double>& v) {
    std::printf("  %-32s %9.1f ms\n", what, 1000 * median(v));
  };
  row("compile (fresh directory)", f.compile);
  row("cached load (compiled file)", f.load);
  row("module run (under the limit)", f.module_run);
  row("run with request and answer", f.host_run);
  const auto faults_row = [](const char* what, const std::vector<double>& ms, const std::vector<double>& faults) {
    std::printf("  %-32s %9.1f ms %7.0f page faults\n", what, 1000 * median(ms), median(faults));
  };
  faults_row("  request written alone", f.request, f.request_faults);
  faults_row("  answer read alone", f.answer, f.answer_faults);
  row("task body (load + run)", f.task);
  row("native build, same source", f.native);
  // Noise of a shared machine comes in waves: the ratio of each round's two
  // runs, which follow each other, holds steadier than that of the medians.
  std::vector<double> ratios;
  for (std::size_t i = 0; i < f.host_run.size(); ++i) ratios.push_back(f.host_run[i] / f.module_run[i]);
  std::printf("  %-32s %9.2fx (median of the rounds' own ratios %.2fx)\n", "whole run/module run",
              median(f.host_run) / run, median(ratios));
  std::printf("  %-32s %9.2fx\n", "wasm/native (module run)", run / median(f.native));
  std::printf("  headroom under the %.0f s limit    %9.1f ms (the run uses %.0f%%)\n", limit, 1000 * (limit - run),
              100 * run / limit);
  std::printf("  load average before %s, after %s\n\n", load_before.c_str(), load_average().c_str());
}

TelegrafParseRequest telegraf_request() {
  TelegrafParseRequest request;
  request.parser = "influx";
  request.default_time = kDefaultTime;
  for (int i = 0; i < kItems; ++i) {
    // Every other sample leaves out its timestamp and takes the default time.
    char line[160];
    std::snprintf(line, sizeof line, "cpu,host=h%d,dc=eu%d usage=%d.25,procs=%di%s\n", i, i % 7, i % 100, i % 500,
                  i % 2 ? "" : " 1714564800000012345");
    request.samples.push_back(Sample{"s" + std::to_string(i), base64_encode(line)});
  }
  return request;
}

VrlRequest vrl_request() {
  std::string lines;
  for (int i = 0; i < kItems; ++i) {
    lines += "{\"level\":\"" + std::string(i % 10 == 0 ? "debug" : "info") + "\",\"host\":\"web-" +
             std::to_string(i % 50) + "\",\"message\":\"GET /p/" + std::to_string(i) + " 200\",\"count\":\"" +
             std::to_string(i) + "\",\"secret\":\"s3\"}\n";
  }
  VrlRequest request;
  request.program =
      ".level = upcase!(.level)\n.origin = .host\ndel(.secret)\n.count = to_int!(.count)\n"
      "if .level == \"DEBUG\" { abort }\n.stage = \"remapped\"\n";
  request.default_time = kDefaultTime;
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    auto event = read_compact_document(std::string_view(lines).substr(start, end - start));
    if (!event) die("bad event line");
    request.events.push_back(std::move(*event));
    start = end + 1;
  }
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path scratch = fs::temp_directory_path() / ("wick-plugin-bench-" + std::to_string(::getpid()));
  fs::remove_all(scratch);

  const TelegrafParseRequest telegraf = telegraf_request();
  measure(Workload{"telegraf-parse, 100,000 samples", module_bytes("line_protocol_parser"),
                   telegraf_request_text(telegraf, telegraf.default_time), line_protocol_answer,
                   [&](PluginRuntime& runtime, const std::vector<std::uint8_t>& module) {
                     auto response = must(run_telegraf_parser(runtime, module, telegraf), "telegraf-parse");
                     if (response.results.size() != kItems) die("telegraf-parse: wrong result count");
                   },
                   [&](const fs::path& dir, const std::vector<std::uint8_t>& module) {
                     must(telegraf_parse_task(dir, module, telegraf), "task");
                   },
                   [&] { telegraf_request_text(telegraf, telegraf.default_time); },
                   [](std::string answer) { must(read_raw_response(std::move(answer), kItems), "answer"); }},
          rounds, scratch / "telegraf");

  const VrlRequest vrl = vrl_request();
  measure(Workload{"vector-vrl, 100,000 JSON-lines events", module_bytes("vrl_remap"),
                   vrl_request_text(vrl, vrl.default_time.value_or("")), vrl_remap_answer,
                   [&](PluginRuntime& runtime, const std::vector<std::uint8_t>& module) {
                     auto response = must(run_vrl_program(runtime, module, vrl), "vector-vrl");
                     if (!response.compiled || response.results.size() != kItems) die("vector-vrl: wrong answer");
                   },
                   [&](const fs::path& dir, const std::vector<std::uint8_t>& module) {
                     must(vrl_run_task(dir, module, vrl), "task");
                   },
                   [&] { vrl_request_text(vrl, vrl.default_time.value_or("")); },
                   [](std::string answer) { must(read_vrl_answer(std::move(answer), kItems), "answer"); }},
          rounds, scratch / "vrl");

  fs::remove_all(scratch);
  return 0;
}
