// Runs the real wickctl binary for black-box tests, in a clean environment
// whose HOME and XDG directories are a fresh temporary directory, so that a
// test never reads or writes the real user's files. In the sanitizer build
// most runs run the program's body inside the test program instead
// (set_in_process).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/testing/build_tree.h"
#include "core/testing/sanitizer_build.h"
#include "core/testing/temp_dir.h"

namespace wick {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A run started in the background, for tests that run two at once or kill
// one on the way.
struct StartedRun {
  pid_t pid = -1;
  std::filesystem::path out;
  std::filesystem::path err;
  // The pseudo-terminal's side that reads what the run shows, or -1.
  int terminal = -1;
};

// What the program's body is given when it runs inside this test program
// rather than as a program started for the run: what a started program
// would have.
struct InProcessStart {
  // Without the program's name.
  const std::vector<std::string>* args = nullptr;
  // "NAME=value" each, ended by a null pointer.
  char* const* envp = nullptr;
  const char* cwd = nullptr;
  // Its standard input, output and error.
  int in = -1;
  int out = -1;
  int err = -1;
};

}  // namespace wick

// The program's body run in this process: defined by the command line's
// test support (cli/testing/in_process_program.cc) in the test programs that
// link the program's code and ask for it by name
// (-Wl,--undefined=wick_run_program_in_process); null in the others. Gives
// the exit status.
extern "C" [[gnu::weak]] int wick_run_program_in_process(const wick::InProcessStart* start);

namespace wick {

class WickctlRunner {
 public:
  // HOME is <temp>/home, XDG_CONFIG_HOME and XDG_CACHE_HOME unset, and
  // WICKCTL_CONFIG <temp>/config.toml; nothing else of the parent's
  // environment but PATH is passed on.
  WickctlRunner();

  const std::filesystem::path& dir() const { return temp_.path(); }
  std::filesystem::path config_path() const { return dir() / "config.toml"; }

  // Sets or (with nullopt) removes a variable of the child's environment.
  void set_env(const std::string& name, std::optional<std::string> value);
  // Standard input of the next runs (a file, so not a terminal).
  void set_stdin(std::string text) { stdin_ = std::move(text); }
  // Sends standard output to this file instead of capturing it.
  void set_stdout_path(std::optional<std::filesystem::path> path) { stdout_path_ = std::move(path); }
  // Starts the next runs with standard output closed (as `>&-` does).
  void set_stdout_closed(bool closed) { stdout_closed_ = closed; }
  // Starts the next runs with standard output open for reading only.
  void set_stdout_read_only(bool read_only) { stdout_read_only_ = read_only; }
  // Starts the next runs with standard output a pipe whose reader has gone.
  void set_stdout_reader_gone(bool gone) { stdout_reader_gone_ = gone; }
  // Starts the next runs with standard output a pseudo-terminal in raw
  // mode, so that the bytes shown are the bytes written; `out` is what it
  // showed.
  void set_stdout_terminal(bool terminal) { stdout_terminal_ = terminal; }

  // The program run: the built wickctl unless set (a copy of it elsewhere).
  void set_program(std::filesystem::path path) { program_ = std::move(path); }

  // The child's working directory; the test's own when not set.
  void set_working_directory(std::filesystem::path path) { cwd_ = std::move(path); }

  // Whether run() may run the program's body in this process instead of
  // starting the program; by default only in the sanitizer build, where a
  // sanitized program spends most of a short run starting and ending
  // (mapping the checks' memory, registering its globals, the leak check
  // at exit), and the other builds run the program as users do. It does
  // where this test program links the body in, the program is the built one
  // and standard output a file (captured, or set_stdout_path); other runs,
  // and those of start(), start the program. The body gets the same
  // streams, environment and working directory, and the same files hold
  // what it wrote.
  void set_in_process(bool in_process) { in_process_ = in_process; }

  RunResult run(const std::vector<std::string>& args) const;
  // Starts the program without waiting; each run has its own output files.
  StartedRun start(const std::vector<std::string>& args) const;
  // Waits for a started run; a run ended by a signal has status 128 + its
  // number.
  RunResult wait(const StartedRun& run) const;

  // Reads a whole file; "" when it cannot be read.
  static std::string read_file(const std::filesystem::path& path);
  static void write_file(const std::filesystem::path& path, const std::string& text);

 private:
  TempDir temp_;
  std::map<std::string, std::string> env_;
  std::string stdin_;
  std::optional<std::filesystem::path> stdout_path_;
  bool stdout_closed_ = false;
  bool stdout_read_only_ = false;
  bool stdout_reader_gone_ = false;
  bool stdout_terminal_ = false;
  std::optional<std::filesystem::path> cwd_;
  std::filesystem::path program_ = wickctl_program();
  bool in_process_ = sanitizer_build();
  mutable int runs_ = 0;

  // The next run's files: its standard input (written), output and error.
  struct RunFiles {
    std::filesystem::path in;
    std::filesystem::path out;
    std::filesystem::path err;
  };
  RunFiles next_run_files() const;
  std::vector<std::string> environment() const;
  bool runs_in_process() const;
  RunResult run_in_process(const std::vector<std::string>& args) const;
  // What a finished run wrote: standard output read from `out` when it was
  // captured there.
  RunResult finished(int status, const std::optional<std::filesystem::path>& out,
                     const std::filesystem::path& err) const;
};

}  // namespace wick
