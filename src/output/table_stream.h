// A long table written as it is laid out: the caller measures the column
// widths first, and the lines pass through one buffer of bounded size
// instead of a text of the whole table. The bytes are those of format_table.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

class ByteWriter;

class TableStream {
 public:
  // `widths` as format_table finds them: each column as wide as its header
  // and its widest cell.
  TableStream(ByteWriter& out, std::vector<std::size_t> widths);

  // One line, the header row as any other; written out whenever the buffer
  // is full.
  Status row(std::span<const std::string_view> cells);
  // Writes what is buffered.
  Status finish();

 private:
  ByteWriter& out_;
  std::vector<std::size_t> widths_;
  std::string buffer_;
};

}  // namespace wick
