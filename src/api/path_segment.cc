#include "api/path_segment.h"

#include "core/text.h"

namespace wick {
namespace {

bool kept(unsigned char c) { return is_ascii_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_'; }

}  // namespace

std::string encode_path_segment(std::string_view text) {
  // "." and ".." would be dot segments that move the request to another path.
  if (text == ".") return "%2E";
  if (text == "..") return "%2E%2E";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (kept(c)) {
      out += ch;
    } else if (c == ' ') {
      out += "%20";
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::size_t encoded_path_segment_size(std::string_view text) {
  if (text == "." || text == "..") return 3 * text.size();
  std::size_t size = 0;
  for (char ch : text) size += kept(static_cast<unsigned char>(ch)) ? 1 : 3;
  return size;
}

}  // namespace wick
