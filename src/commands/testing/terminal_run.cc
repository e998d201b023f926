#include "commands/testing/terminal_run.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "core/testing/build_tree.h"

namespace wick {
namespace {

// Reads until `until` has been shown (or, with an empty `until`, until the
// other side closes), however long the program takes: one that waits
// without showing it runs into the test's time limit.
bool read_terminal(int master, std::string& shown, const std::string& until) {
  for (;;) {
    if (!until.empty() && shown.find(until) != std::string::npos) return true;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return until.empty();  // EIO: the other side is closed
    shown.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                            const std::string& prompt, const std::string& input) {
  TerminalRun run;
  // Found before the fork: the child only calls exec.
  const char* program = wickctl_program().c_str();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(program, argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return run;
  if (read_terminal(master, run.shown, prompt)) {
    if (write(master, input.data(), input.size()) < 0) ADD_FAILURE() << "cannot type on the terminal";
    read_terminal(master, run.shown, "");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  termios modes{};
  run.echo_after = tcgetattr(master, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace wick
