// Membership of a text in a fixed list of names.
#pragma once

#include <algorithm>
#include <string_view>

namespace wick {

template <class Names>
bool one_of(const Names& names, std::string_view key) {
  return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

}  // namespace wick
