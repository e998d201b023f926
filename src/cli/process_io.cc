/*
 * Fills closed standard descriptors, then builds a run's streams over descriptor numbers.
 * process_io passes 0, 1, 2 and the working directory to process_io_on, which does the set-up.
 */
#include "cli/process_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace wick {

void reserve_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself: the ones below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    // With 0 and 2 closed, the first open yields 0 and the second 2; a descriptor with another
    // number is closed, not leaked.
    if (opened != -1 && opened != fd) ::close(opened);
  }
}

ProcessIo process_io() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) cwd = ".";
  return process_io_on(0, 1, 2, std::move(cwd));
}

ProcessIo process_io_on(int in, int out, int err, std::filesystem::path cwd) {
  ProcessIo io;
  io.cwd = std::move(cwd);
  io.stdin_is_terminal = ::isatty(in) == 1;
  io.stdout_is_terminal = ::isatty(out) == 1;
  io.stdin = std::make_unique<FdReader>(in);
  io.stdout = std::make_unique<FdWriter>(out, "standard output");
  io.stderr = std::make_unique<FdWriter>(err, "standard error");
  return io;
}

}  // namespace wick
