// The disk side of `spec pull` and `rebase` for 10,000 files, and pulls of
// 2,000 files quiet and beside a process writing 1.5 GB, their medians and
// ratio (`--neighbour` runs only those). Directories
// are made and removed outside the timed parts: removing tens of thousands
// of files costs more than writing them and is no part of either command.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/load_average.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/rebase.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/working_copy_update.h"

using namespace wick;

namespace {

// The switch's warning, where this machine's file system gives it: the
// timings are of another way of switching then.
const NoteSink kWarnOnStderr = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

SpecTree tree_of(int revision, int files = 10000) {
  SpecTree tree;
  for (int i = 0; i < files; ++i) {
    tree["layers/d" + std::to_string(i % 100) + "/l" + std::to_string(i) + ".toml"] =
        "name = \"l" + std::to_string(i) + "\"\nrevision = " + std::to_string(i % 10 == 0 ? revision : 1) + "\n";
  }
  return tree;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A neighbour: another process writing `bytes` into a file beside the
// working copies, 1 MiB at a time, without syncing; the kernel flushes it
// in the background. Returns its pid.
pid_t start_writer(const std::filesystem::path& file, std::size_t bytes) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string chunk(1 << 20, 'x');
  for (std::size_t written = 0; fd >= 0 && written < bytes; written += chunk.size()) {
    if (::write(fd, chunk.data(), chunk.size()) < 0) break;
  }
  ::_exit(0);
}

void stop_writer(pid_t pid, const std::filesystem::path& file) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::unlink(file.c_str());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Pulls of 2,000 files into a new directory and over an existing copy, on
// a quiet machine and beside a process writing 1.5 GB, in alternating
// rounds: the pull makes durable only what it wrote, so the neighbour's
// writes should cost it little. syncfs alone beside the writer is what
// flushing the whole file system would have cost.
void neighbour_case(int rounds) {
  const SpecTree first = tree_of(1, 2000);
  const SpecTree second = tree_of(2, 2000);
  std::printf("load average %s\n", load_average().c_str());
  // [busy][0]: into a new directory, [busy][1]: over r1, [1][2]: syncfs.
  std::vector<double> times[2][3];
  for (int round = 0; round < rounds; ++round) {
    for (const bool busy : {false, true}) {
      testing::ScratchDir dir;
      const std::filesystem::path big = dir.path() / "neighbour.bin";
      const pid_t writer = busy ? start_writer(big, std::size_t{1536} << 20) : -1;
      if (busy) ::usleep(300 * 1000);
      auto start = std::chrono::steady_clock::now();
      auto wc = check_out_revision(dir.path() / "wc", 1, first, kWarnOnStderr, real_file_system());
      times[busy][0].push_back(since(start));
      start = std::chrono::steady_clock::now();
      (void)check_out_revision(dir.path() / "wc", 2, second, kWarnOnStderr, real_file_system());
      times[busy][1].push_back(since(start));
      if (busy) {
        start = std::chrono::steady_clock::now();
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::syncfs(fd);
        ::close(fd);
        times[1][2].push_back(since(start));
        stop_writer(writer, big);
      }
      (void)wc;
    }
  }
  std::printf("pulls of 2,000 files, medians of %d rounds    %12s %22s %8s\n", rounds, "quiet",
              "beside a 1.5 GB writer", "ratio");
  const char* names[] = {"into a new directory", "over r1"};
  for (int kind = 0; kind < 2; ++kind) {
    const double quiet = median(times[0][kind]);
    const double busy = median(times[1][kind]);
    std::printf("  %-42s %9.1f ms %19.1f ms %7.2fx\n", names[kind], quiet, busy, busy / quiet);
  }
  std::printf("  %-42s %12s %19.1f ms\n", "(syncfs alone, beside the same writer)", "", median(times[1][2]));
  std::printf("load average %s\n", load_average().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--neighbour") {
    neighbour_case(5);
    return 0;
  }
  const SpecTree first = tree_of(1);
  const SpecTree second = tree_of(2);
  for (int run = 0; run < 2; ++run) {
    testing::ScratchDir dir;
    auto start = std::chrono::steady_clock::now();
    auto wc = check_out_revision(dir.path(), 1, first, kWarnOnStderr, real_file_system());
    std::printf("%-55s %10.1f ms\n", "check_out_revision into a new directory, 10,000 files", since(start));

    start = std::chrono::steady_clock::now();
    auto base = read_base_tree(wc->wc, real_file_system());
    auto working = read_spec_tree(wc->wc, real_file_system());
    const RebaseOutcome outcome = rebase_working_tree(*base, *working, second, 2);
    const double merged = since(start);
    // Written as `rebase` writes them: files and base copy through the journal.
    const SaveGuard guard = SaveGuard::guarded_by("rebase", {expected_from_tree(*working, outcome.changes), {}});
    (void)apply_working_copy_update(wc->wc.root, {"rebase onto r2", guard, outcome.changes, second, BaseInfo{2, {}}},
                                    kWarnOnStderr, real_file_system());
    std::printf("  (read and merged %.1f ms, files and base copy written %.1f ms)\n", merged, since(start) - merged);
    std::printf("%-55s %10.1f ms\n", "rebase of 10,000 files, 1,000 changed upstream", since(start));
  }
  neighbour_case(5);
  return 0;
}
