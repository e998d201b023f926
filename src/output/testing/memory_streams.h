// In-memory streams for tests: a writer that keeps what it is given (or
// fails every write), and a reader over a fixed text.
#pragma once

#include <string>

#include "output/byte_stream.h"
#include "output/print_target.h"

namespace wick {

class MemoryWriter final : public ByteWriter {
 public:
  Status write_all(std::string_view bytes) override;
  Status flush() override { return {}; }
  const std::string& text() const { return text_; }
  // Number of write_all calls that reached the writer.
  int writes() const { return writes_; }
  // From now on every write fails with "No space left on device".
  void fail_writes() { fail_ = true; }
  // Writes fail so once `bytes` were written in all: the one that would
  // pass them writes nothing, as a disk that fills up mid-way.
  void fail_writes_after(std::size_t bytes) { room_ = bytes; }

 private:
  std::string text_;
  int writes_ = 0;
  bool fail_ = false;
  std::size_t room_ = std::string::npos;
};

// Keeps only the count of the bytes it is given: benchmarks print far more
// than is worth holding.
class CountingWriter final : public ByteWriter {
 public:
  Status write_all(std::string_view bytes) override {
    bytes_ += bytes.size();
    return {};
  }
  Status flush() override { return {}; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

class MemoryReader final : public ByteReader {
 public:
  explicit MemoryReader(std::string text = {}) : text_(std::move(text)) {}
  Result<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// A print target over memory streams.
struct TestPrint {
  MemoryWriter out;
  MemoryWriter err;
  PrintTarget ctx{.stdout = out, .stderr = err};
};

}  // namespace wick
