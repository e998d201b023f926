#include "mib/mib_text_store.h"

#include <cstring>

namespace wick {
namespace {

constexpr std::size_t kTextBlockSize = std::size_t{64} << 10;

}  // namespace

std::string_view MibTextStore::add(std::string_view text) {
  if (text.empty()) return {};
  // Blocks are not filled with zeros first: a page is touched only when a
  // text is written to it.
  if (text.size() > left_) {
    // A long text (the OID under a long chain of definitions) has a block
    // of its own; the current block stays in use for the short ones.
    if (text.size() > kTextBlockSize / 4) {
      char* const own = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size())).get();
      std::memcpy(own, text.data(), text.size());
      return {own, text.size()};
    }
    free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kTextBlockSize)).get();
    left_ = kTextBlockSize;
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view copy(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return copy;
}

}  // namespace wick
