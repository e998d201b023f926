/*
 * Turns the raw content of a quoted string into its value in one pass from left to right.
 */
#include "importers/logstash/config_string.h"

#include <optional>

namespace wick {

namespace {

// The character that a backslash and `c` stand for, if they are an escape.
std::optional<char> escaped_char(char c) {
  switch (c) {
    case '"':
    case '\'':
    case '\\':
      return c;
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '0':
      return '\0';
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string unescape_config_string(std::string_view content, bool support_escapes) {
  if (!support_escapes) return std::string(content);
  std::string out;
  out.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    // A final backslash has no partner and is copied; this test also keeps content[i + 1] in
    // range.
    if (c != '\\' || i + 1 == content.size()) {
      out += c;
      continue;
    }
    if (std::optional<char> replacement = escaped_char(content[i + 1])) {
      out += *replacement;
    } else {
      out += c;
      out += content[i + 1];
    }
    // Steps over the partner, so the second backslash of a pair cannot begin another escape.
    ++i;
  }
  return out;
}

}  // namespace wick
