// The program's body run inside a test program, for the runs that
// WickctlRunner::set_in_process asks for: with the streams, environment and
// working directory the run would have started with, and the program
// entry's handling of SIGPIPE and of exceptions.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "api/testing/run_wickctl.h"
#include "cli/environment.h"
#include "cli/main_body.h"
#include "cli/process_io.h"
#include "output/byte_stream.h"

extern char** environ;

namespace wick {
namespace {

// The process's environment and working directory are the run's until this
// ends. Nothing else of the test program runs meanwhile but its test
// server's threads, which read neither.
class RunSurroundings {
 public:
  explicit RunSurroundings(const InProcessStart& start)
      : saved_environ_(environ), saved_cwd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (saved_cwd_ == -1) throw std::runtime_error("cannot keep the test's working directory");
    if (::chdir(start.cwd) != 0) {
      ::close(saved_cwd_);
      throw std::runtime_error(std::string("cannot enter ") + start.cwd);
    }
    environ = const_cast<char**>(start.envp);
  }
  ~RunSurroundings() {
    environ = saved_environ_;
    (void)::fchdir(saved_cwd_);
    ::close(saved_cwd_);
  }
  RunSurroundings(const RunSurroundings&) = delete;
  RunSurroundings& operator=(const RunSurroundings&) = delete;

 private:
  char** saved_environ_;
  int saved_cwd_;
};

}  // namespace
}  // namespace wick

extern "C" int wick_run_program_in_process(const wick::InProcessStart* start) {
  ::signal(SIGPIPE, SIG_IGN);
  const wick::RunSurroundings surroundings(*start);
  wick::FdWriter stderr_writer(start->err, "standard error");
  return wick::run_guarded(stderr_writer, [&] {
    return wick::run_command_line(*start->args, wick::process_io_on(start->in, start->out, start->err),
                                  wick::capture_environment());
  });
}
