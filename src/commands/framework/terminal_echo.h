// Turns off the echo of a terminal while a secret is typed.
#pragma once

namespace wick {

// While it lives, characters typed at the terminal on `fd` are not shown.
// The old setting comes back when it ends, and also when the process is
// stopped by an interrupt, quit, hang-up or termination signal meanwhile.
// Does nothing when `fd` is not a terminal.
class TerminalEchoOff {
 public:
  explicit TerminalEchoOff(int fd);
  ~TerminalEchoOff();
  TerminalEchoOff(const TerminalEchoOff&) = delete;
  TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

 private:
  bool active_ = false;
};

}  // namespace wick
