/*
 * Gathers small pieces in one buffer and hands them to the writer in batches; a caller must end
 * with finish, since no destructor writes the rest.
 */
#include "output/output_batches.h"

#include "output/byte_stream.h"

namespace wick {
namespace {

constexpr std::size_t kBatchBytes = std::size_t{64} << 10;

}  // namespace

OutputBatches::OutputBatches(ByteWriter& out) : out_(out) { buffer_.reserve(kBatchBytes + 1024); }

Status OutputBatches::flush_when_full() { return buffer_.size() < kBatchBytes ? Status() : finish(); }

Status OutputBatches::add(std::string_view piece) {
  if (piece.size() < kBatchBytes) {
    buffer_.append(piece);
    return flush_when_full();
  }
  // The gathered bytes go first, or the large piece would overtake them.
  WICK_TRY(finish());
  return out_.write_all(piece);
}

Status OutputBatches::finish() {
  if (buffer_.empty()) return {};
  Status written = out_.write_all(buffer_);
  // Emptied after a failed write too, so that a later finish does not send the same bytes again.
  buffer_.clear();
  return written;
}

}  // namespace wick
