/*
 * Turns a byte offset into a line and column by walking the text before it, skipping UTF-8
 * continuation bytes: in "é x" offset 3 gives 1:3.
 */
#include "promql/position.h"

#include <string>

namespace wick::promql {

Error error_at(std::string_view text, std::size_t pos, std::string_view message) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return Error(std::to_string(line) + ":" + std::to_string(column) + ": " + std::string(message));
}

}  // namespace wick::promql
