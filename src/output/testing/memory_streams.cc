/*
 * Memory-backed writes append to a string, and reads hand out a fixed text piece by piece,
 * returning 0 at its end.
 */
#include "output/testing/memory_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wick {

Status MemoryWriter::write_all(std::string_view bytes) {
  ++writes_;
  // The inner min keeps the subtraction from wrapping once the text already exceeds a lowered
  // limit.
  if (fail_ || bytes.size() > room_ - std::min(room_, text_.size())) return system_error(ENOSPC);
  text_.append(bytes);
  return {};
}

Result<std::size_t> MemoryReader::read(char* buffer, std::size_t size) {
  std::size_t n = std::min(size, text_.size() - pos_);
  std::memcpy(buffer, text_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace wick
