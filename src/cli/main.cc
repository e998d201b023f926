// The process entry of wickctl.
#include <signal.h>

#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/main_body.h"
#include "cli/process_io.h"
#include "output/byte_stream.h"

int main(int argc, char** argv) {
  wick::reserve_standard_descriptors();
  // A closed standard output must surface as a failed write (status 1),
  // and a reader that went away as a quiet status 141, not kill the
  // process.
  ::signal(SIGPIPE, SIG_IGN);
  wick::FdWriter stderr_writer(2, "standard error");
  return wick::run_guarded(stderr_writer, [&] {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return wick::run_command_line(args, wick::process_io(), wick::process_env);
  });
}
