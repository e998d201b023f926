// Texts kept one after another in blocks that never move: a view of one
// stays valid as long as the store does, moves of the store included. The
// OIDs and SYNTAX texts of thousands of objects, without an allocation and
// its overhead each.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace wick {

class MibTextStore {
 public:
  // A copy of `text` that lives as long as the store.
  std::string_view add(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace wick
