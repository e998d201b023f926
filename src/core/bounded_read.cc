#include "core/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "core/byte_size_text.h"
#include "core/fd_closer.h"
#include "core/fd_read.h"
#include "core/io_error.h"

namespace wick {

std::string FileTooLarge::message() const { return "file is larger than " + byte_size_text(limit_); }

Result<std::string> read_file_within(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK only for the open, which would otherwise wait for a FIFO's
  // writer; the reads block as usual, so a pipe that has a writer is read
  // whole.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return system_error(errno);
  const FdCloser closer{fd};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return system_error(errno);
  std::string bytes;
  // Room for the whole file at once (a regular file's size, else the
  // bound), so that the text never moves while it grows: a move would hold
  // it twice. Room not written to takes no memory.
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
  bytes.reserve(sized ? std::min(static_cast<std::uint64_t>(st.st_size), std::uint64_t{max_bytes}) : max_bytes);
  char buffer[65536];
  for (;;) {
    WICK_ASSIGN(const std::size_t n, read_up_to(fd, buffer, sizeof buffer));
    if (n == 0) return bytes;
    if (n > max_bytes - bytes.size()) return Error(FileTooLarge(max_bytes));
    bytes.append(buffer, n);
  }
}

Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::optional<std::string>();
  WICK_ASSIGN(std::string bytes, read_file_within(path, max_bytes));
  return std::optional<std::string>(std::move(bytes));
}

}  // namespace wick
