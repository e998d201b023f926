#include "cli/process_io.h"

#include <unistd.h>

#include <system_error>

namespace wick {

ProcessIo process_io() {
  ProcessIo io;
  io.stdin_is_terminal = ::isatty(0) == 1;
  io.stdin = std::make_unique<FdReader>(0);
  io.stdout = std::make_unique<FdWriter>(1, "standard output");
  io.stderr = std::make_unique<FdWriter>(2, "standard error");
  std::error_code ec;
  io.cwd = std::filesystem::current_path(ec);
  if (ec) io.cwd = ".";
  return io;
}

}  // namespace wick
