// Output made piece by piece and written in batches, so that a long text
// goes out as it is made, in few writes, and is never held whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

class ByteWriter;

class OutputBatches {
 public:
  explicit OutputBatches(ByteWriter& out);

  // What is gathered and not yet written: writers that build their text in
  // place append to it, then call flush_when_full.
  std::string& buffer() { return buffer_; }
  // Writes what is gathered once it passes a batch (64 KiB).
  Status flush_when_full();
  // Appends `piece`; one of a batch or more is written as it is, after
  // what was gathered, without being copied.
  Status add(std::string_view piece);
  // Writes what is gathered.
  Status finish();

 private:
  ByteWriter& out_;
  std::string buffer_;
};

}  // namespace wick
