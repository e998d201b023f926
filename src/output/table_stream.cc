/*
 * Lays out each row at the end of the output buffer, so finish has to follow the last row.
 */
#include "output/table_stream.h"

#include "core/unicode.h"
#include "output/table.h"

namespace wick {

TableStream::TableStream(ByteWriter& out, std::vector<std::size_t> widths) : out_(out), widths_(std::move(widths)) {}

Status TableStream::row(std::span<const std::string_view> cells) {
  cells_.clear();
  // Characters are counted, not bytes: "é" counts 1, not 2.
  for (std::string_view cell : cells) cells_.push_back({cell, char_count(cell)});
  return row(cells_);
}

Status TableStream::row(std::span<const TableCell> cells) {
  push_table_row(widths_, cells, out_.buffer());
  return out_.flush_when_full();
}

Status TableStream::finish() { return out_.finish(); }

}  // namespace wick
