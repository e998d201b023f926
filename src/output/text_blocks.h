// Text gathered in blocks that never move: a long output grows without
// being copied, and each page of it is touched once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

class ByteWriter;

class TextBlocks {
 public:
  // A block's room; a longer piece gets a block of its own size.
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

  // Appends `piece` whole to one block, a new one when the last has no room
  // left for it: a piece is never split.
  void append(std::string_view piece);

  // Where the text ends now, for rollback.
  struct Mark {
    std::size_t blocks = 0;
    std::size_t last_size = 0;
  };
  Mark mark() const;
  // Drops what was appended after `mark`.
  void rollback(const Mark& mark);

  const std::vector<std::string>& blocks() const { return blocks_; }
  bool empty() const { return blocks_.empty(); }
  // Writes the blocks in order, one write each.
  Status write_to(ByteWriter& out) const;

 private:
  std::vector<std::string> blocks_;
};

}  // namespace wick
