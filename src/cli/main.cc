// The process entry of wickctl.
#include <signal.h>

#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/main_body.h"
#include "cli/process_io.h"

int main(int argc, char** argv) {
  // A closed standard output must surface as a failed write (status 1),
  // not kill the process.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  wick::ProcessIo io = wick::process_io();
  wick::Environment env = wick::capture_environment();
  return wick::main_async(args, std::move(io), env);
}
