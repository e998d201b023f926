// A long table written as it is laid out: the caller measures the column
// widths first, and the lines pass through one buffer of bounded size
// instead of a text of the whole table. The bytes are those of format_table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "output/output_batches.h"
#include "output/table.h"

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
  // The same, for cells whose character counts are known.
  Status row(std::span<const TableCell> cells);
  // Writes what is buffered.
  Status finish();

 private:
  OutputBatches out_;
  std::vector<std::size_t> widths_;
  std::vector<TableCell> cells_;
};

}  // namespace wick
