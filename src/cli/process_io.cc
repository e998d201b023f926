#include "cli/process_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace wick {

void reserve_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself: the ones below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened != -1 && opened != fd) ::close(opened);
  }
}

ProcessIo process_io() {
  ProcessIo io;
  io.stdin_is_terminal = ::isatty(0) == 1;
  io.stdout_is_terminal = ::isatty(1) == 1;
  io.stdin = std::make_unique<FdReader>(0);
  io.stdout = std::make_unique<FdWriter>(1, "standard output");
  io.stderr = std::make_unique<FdWriter>(2, "standard error");
  std::error_code ec;
  io.cwd = std::filesystem::current_path(ec);
  if (ec) io.cwd = ".";
  return io;
}

}  // namespace wick
