#include "output/table_stream.h"

#include "core/unicode.h"
#include "output/byte_stream.h"
#include "output/table.h"

namespace wick {
namespace {

// Lines are written out in pieces of about this size.
constexpr std::size_t kTableStreamChunk = std::size_t{64} << 10;

}  // namespace

TableStream::TableStream(ByteWriter& out, std::vector<std::size_t> widths) : out_(out), widths_(std::move(widths)) {
  buffer_.reserve(kTableStreamChunk + 1024);
}

Status TableStream::row(std::span<const std::string_view> cells) {
  cells_.clear();
  for (std::string_view cell : cells) cells_.push_back({cell, char_count(cell)});
  return row(cells_);
}

Status TableStream::row(std::span<const TableCell> cells) {
  push_table_row(widths_, cells, buffer_);
  return flush_when_full();
}

Status TableStream::flush_when_full() { return buffer_.size() < kTableStreamChunk ? Status() : finish(); }

Status TableStream::finish() {
  if (buffer_.empty()) return {};
  Status written = out_.write_all(buffer_);
  buffer_.clear();
  return written;
}

}  // namespace wick
