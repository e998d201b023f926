/*
 * Cuts a text at each separator into views of the caller's characters, which must outlive the
 * result.
 */
#include "core/split_text.h"

namespace wick {

std::vector<std::string_view> split_text(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    // After a trailing separator this equals text.size(), where substr still gives an empty piece.
    start = at + 1;
  }
}

}  // namespace wick
