// Byte streams behind the standard input, output and error of a command.
//
// Commands write through these interfaces instead of the process streams so
// that tests can capture output and make writes fail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/io_error.h"

namespace wick {

class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  // Writes all of `bytes` or fails with the system's message.
  virtual Status write_all(std::string_view bytes) = 0;
  virtual Status flush() = 0;
  // Fails, as a write would, when the stream cannot be written at all (a
  // closed or read-only descriptor): for a command that must not act on
  // the server unless it can show the result.
  virtual Status check_writable() { return {}; }
};

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to `size` bytes; 0 means the end of input.
  virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
};

// Everything up to the end of input, refused with FileTooLarge
// (core/bounded_read.h) once the input passes `max_bytes`, so that an
// endless input (/dev/zero) cannot fill memory.
Result<std::string> read_to_end(ByteReader& reader, std::size_t max_bytes);
// Standard input whole, within the bound of a command's input files
// (kCommandFileLimit): past it "standard input: file is larger than 64 MiB",
// as a file named on the command line would be refused.
Result<std::string> read_standard_input(ByteReader& stdin);
// One line, its line feed included, or what is left before the end of input.
Result<std::string> read_line(ByteReader& reader);

// The reader of a pipe went away (EPIPE), as `| head -1` does once it has
// its line: the main body ends quietly with kExitReaderGone.
class ReaderGone final : public ErrorCause {
 public:
  std::string message() const override;
};

// 128 + SIGPIPE, the status a shell reports for a program that the signal
// ended.
inline constexpr int kExitReaderGone = 141;

// A writer on a file descriptor; it owns nothing and buffers nothing.
// Given what the descriptor is ("standard output"), its failures say
// "writing to {}"; EPIPE fails as ReaderGone.
class FdWriter final : public ByteWriter {
 public:
  explicit FdWriter(int fd, std::string what = {}) : fd_(fd), what_(std::move(what)) {}
  Status write_all(std::string_view bytes) override;
  Status flush() override;
  Status check_writable() override;

 private:
  Status failed_write(int errno_value) const;

  int fd_;
  std::string what_;
};

class FdReader final : public ByteReader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  Result<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

}  // namespace wick
