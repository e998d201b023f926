// Reads the first member of a gzip stream, decompressing on demand, with a
// bound on how much it may decompress in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

class GzipReader {
 public:
  // `input` must outlive the reader. More than `max_output` decompressed
  // bytes fail the read that crosses the bound.
  GzipReader(std::string_view input, std::uint64_t max_output);
  // A temporary would end with the statement and leave the reader dangling.
  GzipReader(std::string&& input, std::uint64_t max_output) = delete;
  ~GzipReader();
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  // Up to `size` bytes; 0 at the end of the first member, once its trailer
  // (CRC-32 and length) has been checked. Whatever follows that member is
  // ignored.
  Result<std::size_t> read(char* buffer, std::size_t size);

  // Reads and drops the rest of the first member, so that a reader that
  // stops early still has the trailer checked: damaged data, a wrong CRC or
  // length, or a stream that ends before its trailer fails here.
  Status read_to_end();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace wick
