#include "output/byte_stream.h"

#include "core/bounded_read.h"
#include "core/io_error.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace wick {

Result<std::string> read_to_end(ByteReader& reader) {
  std::string out;
  char buffer[8192];
  for (;;) {
    WICK_ASSIGN(std::size_t n, reader.read(buffer, sizeof buffer));
    if (n == 0) return out;
    out.append(buffer, n);
  }
}

Result<std::string> read_to_end(ByteReader& reader, std::size_t max_bytes) {
  std::string out;
  char buffer[8192];
  for (;;) {
    WICK_ASSIGN(std::size_t n, reader.read(buffer, sizeof buffer));
    if (n == 0) return out;
    if (n > max_bytes - out.size()) return Error(FileTooLarge(max_bytes));
    out.append(buffer, n);
  }
}

Result<std::string> read_line(ByteReader& reader) {
  // One byte at a time, so that nothing after the line is consumed.
  std::string out;
  char c;
  for (;;) {
    WICK_ASSIGN(std::size_t n, reader.read(&c, 1));
    if (n == 0) return out;
    out.push_back(c);
    if (c == '\n') return out;
  }
}

Status FdWriter::write_all(std::string_view bytes) {
  Status status = write_all_fd(fd_, bytes);
  if (!status && !what_.empty()) return std::move(status).error().context("writing to " + what_);
  return status;
}

Status FdWriter::flush() { return {}; }

Result<std::size_t> FdReader::read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return system_error(errno);
  }
}

}  // namespace wick
