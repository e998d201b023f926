#include "core/testing/other_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace wick::testing {

OtherProcess::OtherProcess() {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only what is safe after a fork of a process with threads.
    for (;;) ::pause();
  }
  // Its record in /proc is there once fork returns.
  identity_ = running_process(pid_).value_or(ProcessIdentity{pid_, "", 0, 0, ""});
}

OtherProcess::~OtherProcess() { end(); }

void OtherProcess::kill_unreaped() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
}

void OtherProcess::end() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace wick::testing
