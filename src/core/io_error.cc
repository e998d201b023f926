/*
 * Turns errno values into text and Error values, and writes whole buffers to descriptors,
 * reporting a failed write in that same form.
 */
#include "core/io_error.h"

#include <unistd.h>

#include <cerrno>

namespace wick {

std::string io_error_text(int errno_value) {
  return std::error_code(errno_value, std::system_category()).message() + " (os error " + std::to_string(errno_value) +
         ")";
}

std::string io_error_text(const std::error_code& code) {
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    return io_error_text(code.value());
  }
  return code.message();
}

Error system_error(int errno_value) { return Error(SystemFailure(errno_value)); }

Status write_all_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // EINTR means no byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    // A write may be partial: 3 of 10 bytes leaves 7.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace wick
