#include "core/text_store.h"

#include <algorithm>
#include <cstring>

namespace wick {
namespace {

constexpr std::size_t kLargestBlock = std::size_t{8} << 20;

}  // namespace

std::string_view TextStore::keep(std::string_view text) {
  if (text.empty()) return {};
  // Blocks are not filled with zeros first: a page is touched only when a
  // text is written to it.
  if (text.size() > left_) {
    // A long text has a block of its own; the current block stays in use
    // for the short ones.
    if (text.size() > next_block_ / 4) {
      char* const own = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size())).get();
      std::memcpy(own, text.data(), text.size());
      return {own, text.size()};
    }
    free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(next_block_)).get();
    left_ = next_block_;
    next_block_ = std::min(2 * next_block_, kLargestBlock);
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view copy(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return copy;
}

}  // namespace wick
