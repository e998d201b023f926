#include "importers/go_underscores.h"

#include "core/text.h"

namespace wick {

bool go_underscores_ok(std::string_view number) {
  // The class of the last character: '^' none yet, '0' a digit or a base
  // prefix, '_' an underscore, '!' anything else.
  char saw = '^';
  if (number.starts_with('-') || number.starts_with('+')) number.remove_prefix(1);
  bool hex = false;
  if (number.size() >= 2 && number[0] == '0') {
    const char mark = ascii_lower(number[1]);
    if (mark == 'b' || mark == 'o' || mark == 'x') {
      number.remove_prefix(2);
      saw = '0';
      hex = mark == 'x';
    }
  }
  for (char c : number) {
    if (is_ascii_digit(c) || (hex && is_ascii_hex_digit(c))) {
      saw = '0';
    } else if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
    } else {
      if (saw == '_') return false;
      saw = '!';
    }
  }
  return saw != '_';
}

}  // namespace wick
