#include "plugin/answer_texts.h"

#include <algorithm>
#include <cstring>

namespace wick {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}  // namespace

std::string_view AnswerTexts::keep(std::string_view text) {
  if (text.empty()) return {};
  if (blocks_.empty() || block_size_ - block_used_ < text.size()) {
    block_size_ = std::max(kBlockBytes, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, text.data(), text.size());
  block_used_ += text.size();
  return {at, text.size()};
}

}  // namespace wick
