/*
 * Copies texts one after another into blocks; a full block is left in place and a new one started,
 * so earlier views keep pointing at their bytes.
 */
#include "plugin/answer_texts.h"

#include <algorithm>
#include <cstring>

namespace wick {

namespace {
constexpr std::size_t kFirstBlockBytes = 64 << 10;
constexpr std::size_t kLargestBlockBytes = 8 << 20;
}  // namespace

std::string_view AnswerTexts::keep(std::string_view text) {
  if (text.empty()) return {};
  if (blocks_.empty() || block_size_ - block_used_ < text.size()) {
    // Sizes double from 64 KiB up to 8 MiB; a text larger than that step gets a block of exactly
    // its size.
    const std::size_t next = blocks_.empty() ? kFirstBlockBytes : std::min(2 * block_size_, kLargestBlockBytes);
    block_size_ = std::max(next, text.size());
    blocks_.emplace_back(new char[block_size_]);
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, text.data(), text.size());
  block_used_ += text.size();
  return {at, text.size()};
}

}  // namespace wick
