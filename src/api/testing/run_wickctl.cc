#include "api/testing/run_wickctl.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace wick {
namespace {

// A raw pseudo-terminal: its reading side, and the side a run writes to.
std::pair<int, int> open_raw_terminal() {
  termios modes{};
  cfmakeraw(&modes);
  int reading = -1, writing = -1;
  if (::openpty(&reading, &writing, nullptr, &modes, nullptr) != 0) throw std::runtime_error("cannot open a pty");
  ::fcntl(reading, F_SETFD, FD_CLOEXEC);
  ::fcntl(writing, F_SETFD, FD_CLOEXEC);
  return {reading, writing};
}

// Everything shown until the run's side is closed (EIO), or ten seconds of
// silence.
std::string read_terminal(int reading) {
  std::string shown;
  for (;;) {
    pollfd p{reading, POLLIN, 0};
    if (::poll(&p, 1, 10'000) <= 0) return shown;
    char buffer[4096];
    const ssize_t n = ::read(reading, buffer, sizeof buffer);
    if (n <= 0) return shown;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

WickctlRunner::WickctlRunner() {
  std::filesystem::create_directories(dir() / "home");
  if (const char* path = std::getenv("PATH")) env_["PATH"] = path;
  env_["HOME"] = (dir() / "home").string();
  env_["WICKCTL_CONFIG"] = config_path().string();
}

void WickctlRunner::set_env(const std::string& name, std::optional<std::string> value) {
  if (value) {
    env_[name] = *value;
  } else {
    env_.erase(name);
  }
}

std::string WickctlRunner::read_file(const std::filesystem::path& path) { return read_test_file(path); }

void WickctlRunner::write_file(const std::filesystem::path& path, const std::string& text) {
  write_test_file(path, text);
}

RunResult WickctlRunner::run(const std::vector<std::string>& args) const { return wait(start(args)); }

StartedRun WickctlRunner::start(const std::vector<std::string>& args) const {
  const std::string name = ".run" + std::to_string(runs_++);
  std::filesystem::path in = dir() / (name + ".stdin");
  StartedRun started;
  started.out = stdout_path_.value_or(dir() / (name + ".stdout"));
  started.err = dir() / (name + ".stderr");
  write_file(in, stdin_);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  int pipe_ends[2] = {-1, -1};
  int terminal_writing = -1;
  if (stdout_terminal_) {
    std::tie(started.terminal, terminal_writing) = open_raw_terminal();
    posix_spawn_file_actions_adddup2(&actions, terminal_writing, 1);
  } else if (stdout_closed_) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (stdout_read_only_) {
    write_file(started.out, "");
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_RDONLY, 0);
  } else if (stdout_reader_gone_) {
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    ::close(pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (cwd_) posix_spawn_file_actions_addchdir_np(&actions, cwd_->c_str());

  std::vector<std::string> argv_text = {program_.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env_) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  int rc = posix_spawn(&started.pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_ends[1] != -1) ::close(pipe_ends[1]);
  // Only the run holds the writing side now: its exit ends the reading.
  if (terminal_writing != -1) ::close(terminal_writing);
  if (rc != 0) throw std::runtime_error("cannot start " + program_.string());
  return started;
}

RunResult WickctlRunner::wait(const StartedRun& run) const {
  // Read while the run goes on: a full terminal would hold its writes.
  std::string shown;
  if (run.terminal != -1) {
    shown = read_terminal(run.terminal);
    ::close(run.terminal);
  }
  int wstatus = 0;
  while (::waitpid(run.pid, &wstatus, 0) < 0) {
  }
  RunResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  const bool captured = !stdout_path_ && !stdout_closed_ && !stdout_read_only_ && !stdout_reader_gone_;
  result.out = run.terminal != -1 ? shown : captured ? read_file(run.out) : "";
  result.err = read_file(run.err);
  return result;
}

}  // namespace wick
