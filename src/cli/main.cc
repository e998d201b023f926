// The process entry of wickctl.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/main_body.h"
#include "cli/process_io.h"

int main(int argc, char** argv) {
  wick::reserve_standard_descriptors();
  // A closed standard output must surface as a failed write (status 1),
  // and a reader that went away as a quiet status 141, not kill the
  // process.
  ::signal(SIGPIPE, SIG_IGN);
  // Failures are values everywhere; an exception reaching this point is a
  // fault or exhausted memory, and still ends with a message and status 1
  // rather than an abort.
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    wick::ProcessIo io = wick::process_io();
    wick::Environment env = wick::capture_environment();
    return wick::run_command_line(args, std::move(io), env);
  } catch (const std::bad_alloc&) {
    std::fputs("error: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
  } catch (...) {
    std::fputs("error: unexpected failure\n", stderr);
  }
  return 1;
}
