/*
 * Moves bytes over POSIX descriptors and builds whole-input and single-line reads on the reader
 * interface. Calls interrupted by a signal are repeated, so callers do not see EINTR. Other system
 * failures come back as errors.
 */
#include "output/byte_stream.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/bounded_read.h"
#include "core/io_error.h"

namespace wick {

Result<std::string> read_to_end(ByteReader& reader, std::size_t max_bytes) {
  std::string out;
  char buffer[8192];
  for (;;) {
    WICK_ASSIGN(std::size_t n, reader.read(buffer, sizeof buffer));
    if (n == 0) return out;
    // out.size() stays at or below max_bytes, so the subtraction cannot wrap. With a bound of 10
    // and 8 bytes held, 2 more pass and 3 are refused before they are stored.
    if (n > max_bytes - out.size()) return Error(FileTooLarge(max_bytes));
    out.append(buffer, n);
  }
}

Result<std::string> read_standard_input(ByteReader& stdin) {
  auto text = read_to_end(stdin, kCommandFileLimit);
  if (!text && text.error().cause<FileTooLarge>()) return std::move(text).error().context("standard input");
  return text;
}

Result<std::string> read_line(ByteReader& reader) {
  // One byte at a time, so that nothing after the line is consumed.
  std::string out;
  char c;
  for (;;) {
    WICK_ASSIGN(std::size_t n, reader.read(&c, 1));
    // An empty result thus means end of input, since a blank line returns its line feed.
    if (n == 0) return out;
    out.push_back(c);
    if (c == '\n') return out;
  }
}

std::string ReaderGone::message() const { return io_error_text(EPIPE); }

Status FdWriter::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      // The system may take part of the data: of 10 bytes with 4 accepted, the loop goes on with
      // 6. A later failure leaves the earlier part written.
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    return failed_write(errno);
  }
  return {};
}

Status FdWriter::check_writable() {
  // A write of nothing fails as any write would on a descriptor closed or
  // not open for writing, and changes nothing.
  while (::write(fd_, "", 0) < 0) {
    if (errno != EINTR) return failed_write(errno);
  }
  return {};
}

Status FdWriter::failed_write(int errno_value) const {
  // EPIPE gets its own cause so that callers can tell it from other failures.
  Error error = errno_value == EPIPE ? Error(ReaderGone()) : system_error(errno_value);
  if (what_.empty()) return error;
  return std::move(error).context("writing to " + what_);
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
