// Texts copied one after another into blocks that never move: a view of one
// stays valid as long as the store does, moves of the store included. For
// the thousands of texts that MIB objects or the records of a plug-in's
// answer keep, without an allocation and its overhead each.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace wick {

class TextStore {
 public:
  // A copy of `text` that lives as long as the store.
  std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  // Blocks double from 64 KiB to 8 MiB: a few texts take little memory,
  // and tens of megabytes of them few blocks.
  std::size_t next_block_ = std::size_t{64} << 10;
};

}  // namespace wick
