// Text forms of the small closed enumerations, kept in constant tables
// indexed by the enumerator's value.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace wick {

// The index of the name equal to `text` (exact, case-sensitive), if any.
template <std::size_t N>
constexpr std::optional<std::size_t> index_of_name(const std::array<std::string_view, N>& names,
                                                   std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return i;
  }
  return std::nullopt;
}

}  // namespace wick
