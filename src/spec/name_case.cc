/*
 * Converts byte by byte in one pass, so the bytes of a non-ASCII character are copied through
 * unchanged.
 */
#include "spec/name_case.h"

#include "core/text.h"

namespace wick {

std::string camel_to_snake(std::string_view name) {
  std::string snake;
  // Enough while at most half the characters are capitals; beyond that the string just grows.
  snake.reserve(name.size() + name.size() / 2);
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (is_ascii_upper(c)) {
      if (i > 0) snake.push_back('_');
      snake.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      snake.push_back(c);
    }
  }
  return snake;
}

}  // namespace wick
