/*
 * Looks at the raw source text at a node's position, each reader through its own scanning helper,
 * to tell how a scalar was written there, and separately turns stray bytes in decoded text into
 * UTF-8.
 */
#include "importers/yaml_source_forms.h"

#include <array>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {

namespace {

bool ends_token(std::string_view text, std::size_t at) {
  return at >= text.size() || is_blank_or_line_end(text[at]) || text[at] == ':' || text[at] == ',' || text[at] == '}' ||
         text[at] == ']' || text[at] == '#';
}

// Past the anchor ("&a") and tag ("!t", "!!str", "!<uri>") at `pos`.
std::size_t after_properties(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t') {
      ++pos;
    } else if (text[pos] == '&' || text[pos] == '!') {
      // An unclosed "!<" takes the rest of the text, which leaves the caller nothing to match.
      if (text.substr(pos, 2) == "!<") {
        std::size_t close = text.find('>', pos);
        pos = close == std::string_view::npos ? text.size() : close + 1;
      }
      while (pos < text.size() && !is_blank_or_line_end(text[pos])) ++pos;
    } else {
      break;
    }
  }
  return pos;
}

}  // namespace

bool is_folded_keep_at(std::string_view text, std::size_t pos) {
  pos = after_properties(text, pos);
  if (pos >= text.size() || text[pos] != '>') return false;
  // Two characters are enough for one indentation digit and one sign: in ">2+" the '+' stands at
  // pos + 2.
  for (std::size_t i = pos + 1; i < text.size() && i < pos + 3; ++i) {
    if (text[i] == '+') return true;
  }
  return false;
}

std::optional<std::string> null_text_at(std::string_view text, std::size_t pos) {
  constexpr std::array<std::string_view, 4> kNulls = {"~", "null", "Null", "NULL"};
  for (std::string_view word : kNulls) {
    // The second condition keeps longer words out: "nullable" begins with "null" but has an 'a' at
    // pos + 4.
    if (text.substr(pos, word.size()) == word && ends_token(text, pos + word.size())) return std::string(word);
  }
  return std::nullopt;
}

std::string with_escapes_as_utf8(std::string text) {
  if (is_valid_utf8(text)) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = utf8_char_length_at(text, i);
    if (length == 0) {
      // The cast keeps 0x85 at 133 even where char is signed, so it becomes U+0085, the bytes C2
      // 85.
      append_utf8(out, static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace wick
