/*
 * Keeps appended text in blocks whose capacity is reserved once, so the bytes stay put as more is
 * added, and can cut back to an earlier mark.
 */
#include "output/text_blocks.h"

#include <algorithm>

#include "output/byte_stream.h"

namespace wick {

void TextBlocks::append(std::string_view piece) {
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < piece.size()) {
    blocks_.emplace_back().reserve(std::max(kBlockBytes, piece.size()));
  }
  blocks_.back() += piece;
}

TextBlocks::Mark TextBlocks::mark() const { return {blocks_.size(), blocks_.empty() ? 0 : blocks_.back().size()}; }

void TextBlocks::rollback(const Mark& mark) {
  if (mark.blocks > blocks_.size()) return;
  // A mark of {2, 10} drops the third and later blocks, then cuts the second to 10 bytes.
  blocks_.resize(mark.blocks);
  if (!blocks_.empty()) blocks_.back().resize(std::min(mark.last_size, blocks_.back().size()));
}

Status TextBlocks::write_to(ByteWriter& out) const {
  for (const std::string& block : blocks_) WICK_TRY(out.write_all(block));
  return {};
}

}  // namespace wick
