#include "api/path_with_query.h"

#include "core/text.h"

namespace wick {

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool kept = is_ascii_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_';
    if (kept) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string path_with_query(std::string_view path, const std::vector<QueryPair>& pairs) {
  std::string out(path);
  char separator = '?';
  for (const QueryPair& pair : pairs) {
    if (!pair.value) continue;
    out += separator;
    out += form_encode(pair.key);
    out += '=';
    out += form_encode(*pair.value);
    separator = '&';
  }
  return out;
}

}  // namespace wick
