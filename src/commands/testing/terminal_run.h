// Runs wickctl with a pseudo-terminal as its standard streams, for the
// prompts that only a terminal gets.
#pragma once

#include <string>
#include <vector>

namespace wick {

// What the terminal showed while wickctl ran on it.
struct TerminalRun {
  int status = -1;
  std::string shown;        // everything written to the terminal
  bool echo_after = false;  // the terminal's echo flag once wickctl ended
};

// Runs wickctl with `args` and exactly `env`; types `input` once `prompt`
// has appeared, then reads until wickctl closes the terminal.
TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                            const std::string& prompt, const std::string& input);

}  // namespace wick
