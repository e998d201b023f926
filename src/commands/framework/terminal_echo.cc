/*
 * Switches a terminal's echo off and back on, keeping the old setting and signal actions in
 * file-level variables that the handler can reach. There is one set of them, so only one
 * TerminalEchoOff may be active at a time.
 */
#include "commands/framework/terminal_echo.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>

namespace wick {
namespace {

constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Read by the signal handler, which may only do async-signal-safe work.
int g_fd = -1;
struct termios g_saved;
std::array<struct sigaction, kSignals.size()> g_old_actions;

// The signal is blocked while its handler runs, so the raised one takes effect on return, with the
// default action.
void restore_and_reraise(int sig) {
  ::tcsetattr(g_fd, TCSANOW, &g_saved);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void restore_handlers() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &g_old_actions[i], nullptr);
}

}  // namespace

TerminalEchoOff::TerminalEchoOff(int fd) {
  if (::tcgetattr(fd, &g_saved) != 0) return;
  g_fd = fd;
  struct sigaction action {};
  action.sa_handler = restore_and_reraise;
  sigemptyset(&action.sa_mask);
  // Installed after g_saved and g_fd are set and before the echo goes off, so the handler has a
  // setting to restore.
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &g_old_actions[i]);
  struct termios quiet = g_saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  active_ = ::tcsetattr(fd, TCSANOW, &quiet) == 0;
  if (!active_) restore_handlers();
}

TerminalEchoOff::~TerminalEchoOff() {
  if (!active_) return;
  ::tcsetattr(g_fd, TCSANOW, &g_saved);
  restore_handlers();
}

}  // namespace wick
