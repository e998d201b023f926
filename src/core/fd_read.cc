/*
 * Fills a buffer from a descriptor, looping because one read may return fewer bytes than asked.
 */
#include "core/fd_read.h"

#include <unistd.h>

#include <cerrno>

#include "core/io_error.h"

namespace wick {

Result<std::size_t> read_up_to(int fd, char* buffer, std::size_t size) {
  std::size_t used = 0;
  while (used < size) {
    const ssize_t n = ::read(fd, buffer + used, size - used);
    // An interrupted read transferred nothing, so it is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error(errno);
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  return used;
}

}  // namespace wick
