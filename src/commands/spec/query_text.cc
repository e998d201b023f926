/*
 * Builds a request path by copying the path as it stands and passing each key and value through
 * `append_form_encoded`.
 */
#include "commands/spec/query_text.h"

namespace wick {
namespace {

void append_form_encoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    // Plain `char` may be negative, and shifting that would index outside `kHex`.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // `/` is 0x2F: halves 2 and 15 give `%2F`.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs) {
  std::string out(path);
  char separator = '?';
  for (const auto& [key, value] : pairs) {
    // Skipping leaves `separator` alone, so `?` still precedes the first pair written.
    if (!value) continue;
    out += separator;
    separator = '&';
    append_form_encoded(out, key);
    out += '=';
    append_form_encoded(out, *value);
  }
  return out;
}

}  // namespace wick
