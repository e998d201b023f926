#include "plugin/answer_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "core/huge_pages.h"

namespace wick {

namespace {
constexpr std::size_t kFirstBlockBytes = 64 << 10;
constexpr std::size_t kHugePageBytes = 2 << 20;
constexpr std::size_t kLargestBlockBytes = 8 << 20;
}  // namespace

void AnswerTexts::BlockDelete::operator()(char* block) const { ::operator delete[](block, alignment); }

std::string_view AnswerTexts::keep(std::string_view text) {
  if (text.empty()) return {};
  if (blocks_.empty() || block_size_ - block_used_ < text.size()) {
    // After the first, small block, whole huge pages.
    const std::size_t next = blocks_.empty() ? kFirstBlockBytes
                                             : std::clamp(2 * block_size_, kHugePageBytes, kLargestBlockBytes);
    block_size_ = std::max(next, text.size());
    const std::align_val_t alignment{block_size_ >= kHugePageBytes ? kHugePageBytes : alignof(std::max_align_t)};
    blocks_.emplace_back(static_cast<char*>(::operator new[](block_size_, alignment)), BlockDelete{alignment});
    advise_huge_pages(blocks_.back().get(), block_size_);
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, text.data(), text.size());
  block_used_ += text.size();
  return {at, text.size()};
}

}  // namespace wick
