// Side-by-side timing of whole processes, shared by the bench/ scripts
// (which build it; it is no benchmark itself).
//
//   measure ROUNDS [--before=COMMAND] NAME=COMMAND [NAME=COMMAND ...]
//
// Each round runs every command once, in turn, so that a change in the load
// of the machine falls on all of them alike; one unmeasured run of each comes
// first. A command is an argument list written as one string, split at
// spaces (no quoting). Prints per command the medians of the wall time, the
// CPU time (user and system), the page faults (minor and major: the pages
// the process touched for the first time) and the peak memory of the
// process, with the ratios of wall time and page faults to the last
// command, the anchor; and the load average before and after.
// With --before, that command runs before every run of the others, untimed
// (to give each run the same starting state). An exit status other than 0 is
// shown, not refused: smidump ends with 1 on
// modules it finds faults in. The peak memory of a child counts the memory
// of the process it was started from, so this program stays small.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/testing/load_average.h"

namespace {

struct Command {
  std::string name;
  std::vector<std::string> args;
  std::vector<double> ms;
  std::vector<double> cpu_ms;
  std::vector<double> faults;
  std::vector<double> mb;
  int status = 0;
};

struct Run {
  double ms;
  double cpu_ms;
  double faults;
  double mb;
  int status;
};

double ms_of(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

Run run_once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return {took.count(), ms_of(usage.ru_utime) + ms_of(usage.ru_stime),
          static_cast<double>(usage.ru_minflt + usage.ru_majflt), usage.ru_maxrss / 1024.0,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// NAME=COMMAND split into the name and the argument list.
Command command_of(const std::string& spec) {
  const std::size_t eq = spec.find('=');
  Command c;
  c.name = spec.substr(0, eq);
  std::size_t at = eq + 1;
  while (at < spec.size()) {
    std::size_t end = spec.find(' ', at);
    if (end == std::string::npos) end = spec.size();
    if (end > at) c.args.push_back(spec.substr(at, end - at));
    at = end + 1;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure ROUNDS [--before=COMMAND] NAME=COMMAND [NAME=COMMAND ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands;
  std::optional<Command> before;
  std::size_t width = 0;
  for (int i = 2; i < argc; ++i) {
    Command c = command_of(argv[i]);
    if (c.name == "--before") {
      before = std::move(c);
      continue;
    }
    width = std::max(width, c.name.size());
    commands.push_back(std::move(c));
  }
  const auto run_after_before = [&](const Command& c) {
    if (before) run_once(before->args);
    return run_once(c.args);
  };
  const std::string load_before = wick::load_average();
  for (Command& c : commands) c.status = run_after_before(c).status;
  for (int r = 0; r < rounds; ++r) {
    for (Command& c : commands) {
      const Run run = run_after_before(c);
      c.ms.push_back(run.ms);
      c.cpu_ms.push_back(run.cpu_ms);
      c.faults.push_back(run.faults);
      c.mb.push_back(run.mb);
    }
  }
  const Command& anchor = commands.back();
  const double anchor_ms = median(anchor.ms);
  const double anchor_faults = median(anchor.faults);
  std::printf("%-*s  %12s  %12s  %12s  %9s\n", static_cast<int>(width), "", "wall", "cpu", "page faults", "peak");
  for (const Command& c : commands) {
    const double ms = median(c.ms);
    const double faults = median(c.faults);
    std::printf("%-*s  %9.2f ms  %9.2f ms  %12.0f  %6.1f MB", static_cast<int>(width), c.name.c_str(), ms,
                median(c.cpu_ms), faults, median(c.mb));
    if (&c != &anchor) {
      std::printf("  %5.2fx time, %5.2fx faults of %s", ms / anchor_ms, faults / anchor_faults, anchor.name.c_str());
    }
    if (c.status != 0) std::printf("  (exit status %d)", c.status);
    std::printf("\n");
  }
  std::printf("medians of %d rounds; load average before %s, after %s\n", rounds, load_before.c_str(),
              wick::load_average().c_str());
  return 0;
}
