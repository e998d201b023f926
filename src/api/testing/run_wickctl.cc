/*
 * Runs a program with chosen standard streams, environment and working directory, and collects its
 * exit status and what it wrote. run() either calls the program's body in this process or spawns
 * the program and waits for it; both ways read standard input from a file prepared beforehand and
 * share finished() for the result. A terminal run differs in that wait() must drain the terminal
 * before it reaps the child. finished() looks at the standard output settings again, so they must
 * not change between start() and wait().
 */
#include "api/testing/run_wickctl.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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
  // Raw mode turns output processing off, so a written "\n" is read back as "\n" and not as
  // "\r\n".
  cfmakeraw(&modes);
  int reading = -1, writing = -1;
  // Both sides are then marked close-on-exec, so a child keeps only the copy that dup2 puts on its
  // descriptor 1. A second child holding the writing side would keep the reader from ever seeing
  // the end.
  if (::openpty(&reading, &writing, nullptr, &modes, nullptr) != 0) throw std::runtime_error("cannot open a pty");
  ::fcntl(reading, F_SETFD, FD_CLOEXEC);
  ::fcntl(writing, F_SETFD, FD_CLOEXEC);
  return {reading, writing};
}

// Everything shown until the run's side is closed (EIO), however long the
// run takes.
std::string read_terminal(int reading) {
  std::string shown;
  for (;;) {
    pollfd p{reading, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return shown;
    }
    char buffer[4096];
    const ssize_t n = ::read(reading, buffer, sizeof buffer);
    // A failed read is the normal end here, so what was gathered is returned and no error is
    // raised.
    if (n <= 0) return shown;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
}

// The null-ended array of `text`'s strings, as exec takes its arguments and
// environment.
std::vector<char*> pointers_to(std::vector<std::string>& text) {
  // The pointers lead into the strings of `text`, which must stay alive and unchanged while they
  // are used. Two strings give three pointers, the last one null.
  std::vector<char*> pointers;
  for (std::string& s : text) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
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

WickctlRunner::RunFiles WickctlRunner::next_run_files() const {
  // The counter is mutable so that the const start() can still give each run its own names:
  // ".run0.stdin", then ".run1.stdin". Two runs in progress at once therefore do not share
  // captured output.
  const std::string name = ".run" + std::to_string(runs_++);
  RunFiles files;
  files.in = dir() / (name + ".stdin");
  files.out = stdout_path_.value_or(dir() / (name + ".stdout"));
  files.err = dir() / (name + ".stderr");
  write_file(files.in, stdin_);
  return files;
}

std::vector<std::string> WickctlRunner::environment() const {
  std::vector<std::string> text;
  // The map holds each name once, so no variable is passed twice; an empty value still gives
  // "NAME=".
  for (const auto& [name, value] : env_) text.push_back(name + "=" + value);
  return text;
}

bool WickctlRunner::runs_in_process() const {
  // The weak function's address is null where the body is not linked in, so it must be tested
  // before run_in_process() calls it. The special kinds of standard output are set up only by
  // start().
  return in_process_ && wick_run_program_in_process != nullptr && program_ == wickctl_program() && !stdout_closed_ &&
         !stdout_read_only_ && !stdout_reader_gone_ && !stdout_terminal_;
}

RunResult WickctlRunner::run(const std::vector<std::string>& args) const {
  return runs_in_process() ? run_in_process(args) : wait(start(args));
}

RunResult WickctlRunner::run_in_process(const std::vector<std::string>& args) const {
  const RunFiles files = next_run_files();
  // Opened as a started program's would be, and closed however the run
  // ends.
  struct Streams {
    int in, out, err;
    ~Streams() {
      for (int fd : {in, out, err}) {
        if (fd != -1) ::close(fd);
      }
    }
  } const streams{::open(files.in.c_str(), O_RDONLY | O_CLOEXEC),
                  ::open(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
                  ::open(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
  // Checked after `streams` is complete, so its destructor closes the ones that did open when this
  // throws.
  if (streams.in == -1 || streams.out == -1 || streams.err == -1) {
    throw std::runtime_error("cannot open the standard streams of a run");
  }
  std::vector<std::string> env_text = environment();
  const std::vector<char*> envp = pointers_to(env_text);
  // Named as a started program's getcwd names it: with no symbolic link.
  const std::string cwd = std::filesystem::canonical(cwd_.value_or(std::filesystem::current_path())).string();
  // This only borrows pointers: `args`, `env_text`, `envp` and `cwd` must all outlive the call
  // below.
  const InProcessStart started{&args, envp.data(), cwd.c_str(), streams.in, streams.out, streams.err};
  const int status = wick_run_program_in_process(&started);
  return finished(status, files.out, files.err);
}

StartedRun WickctlRunner::start(const std::vector<std::string>& args) const {
  const RunFiles files = next_run_files();
  const std::filesystem::path& in = files.in;
  StartedRun started;
  started.out = files.out;
  started.err = files.err;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions are only recorded here; the child performs them in the order they were added,
  // before it executes the program.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  int pipe_ends[2] = {-1, -1};
  int terminal_writing = -1;
  if (stdout_terminal_) {
    std::tie(started.terminal, terminal_writing) = open_raw_terminal();
    posix_spawn_file_actions_adddup2(&actions, terminal_writing, 1);
  } else if (stdout_closed_) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (stdout_read_only_) {
    // The file has to exist first, because opening it with O_RDONLY alone does not create it.
    write_file(started.out, "");
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_RDONLY, 0);
  } else if (stdout_reader_gone_) {
    // The reading end is closed before the run starts, so even its first write finds no reader.
    // The child's copy on descriptor 1 stays open because dup2 does not carry over O_CLOEXEC.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    ::close(pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Added after the opens, so relative stream paths are resolved against the test's own directory,
  // as they are in run_in_process().
  if (cwd_) posix_spawn_file_actions_addchdir_np(&actions, cwd_->c_str());

  std::vector<std::string> argv_text = {program_.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  const std::vector<char*> argv = pointers_to(argv_text);
  std::vector<std::string> env_text = environment();
  const std::vector<char*> envp = pointers_to(env_text);

  int rc = posix_spawn(&started.pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_ends[1] != -1) ::close(pipe_ends[1]);
  // Only the run holds the writing side now: its exit ends the reading.
  if (terminal_writing != -1) ::close(terminal_writing);
  // posix_spawn returns its error instead of setting errno. The check comes last so that the
  // actions and the writing ends are released on failure too.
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
  // An exit with 3 gives 3; a run killed by SIGKILL (9) gives 137.
  const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (run.terminal == -1) return finished(status, run.out, run.err);
  // No output file was opened for a terminal run, so none is named and the text read above is
  // used.
  RunResult result = finished(status, std::nullopt, run.err);
  result.out = shown;
  return result;
}

RunResult WickctlRunner::finished(int status, const std::optional<std::filesystem::path>& out,
                                  const std::filesystem::path& err) const {
  RunResult result;
  result.status = status;
  // A path set by the test is not read back: it may be a device such as /dev/full, whose reading
  // never ends.
  const bool captured = !stdout_path_ && !stdout_closed_ && !stdout_read_only_ && !stdout_reader_gone_;
  if (out && captured) result.out = read_file(*out);
  result.err = read_file(err);
  return result;
}

}  // namespace wick
