#include "spec/line_ending_backslash.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

bool is_non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether the text has a backslash, then blanks, then a non-ASCII
// character anywhere: without one, no string can have been read wrongly.
bool has_candidate(std::string_view text) {
  if (text.find("\"\"\"") == std::string_view::npos) return false;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
    std::size_t next = at + 1;
    while (next < text.size() && is_blank_or_line_end(text[next])) ++next;
    if (next > at + 1 && next < text.size() && is_non_ascii(text[next])) return true;
  }
  return false;
}

// Byte offsets of the parser's positions (1-based lines split at line feeds,
// 1-based columns counted in characters, a byte-order mark not counted),
// asked for in increasing order and found in one pass over the text.
class ForwardOffsets {
 public:
  explicit ForwardOffsets(std::string_view text)
      : text_(text), at_(text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0) {}

  std::size_t offset(const toml::source_position& position) {
    while (line_ < position.line && at_ < text_.size()) {
      const std::size_t feed = text_.find('\n', at_);
      at_ = feed == std::string_view::npos ? text_.size() : feed + 1;
      ++line_;
      column_ = 1;
    }
    while (column_ < position.column && at_ < text_.size()) {
      ++at_;
      while (at_ < text_.size() && is_continuation_byte(text_[at_])) ++at_;
      ++column_;
    }
    return at_;
  }

 private:
  std::string_view text_;
  std::size_t at_;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
};

std::string unicode_escape(std::string_view character) {
  const char32_t code = decode_utf8(character).front();
  char buffer[16];
  if (code <= 0xFFFF) {
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(code));
  } else {
    std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(code));
  }
  return buffer;
}

std::size_t utf8_length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
}

// The source of the """ string that starts at `start`, up to its closing
// delimiter, with the first character after each line-ending backslash and
// its blanks written as a \u escape where it is not ASCII; nullopt when no
// such character is there. An escape is never trimmed, and it stands for
// the same character. The text is one the parser took, so the string is
// well formed.
std::optional<std::string> with_escaped_first_characters(std::string_view text, std::size_t start) {
  std::string out;
  std::size_t copied = start;
  std::size_t at = start + 3;
  while (at < text.size()) {
    if (text[at] == '\\') {
      if (at + 1 < text.size() && is_blank_or_line_end(text[at + 1])) {
        ++at;
        while (at < text.size() && is_blank_or_line_end(text[at])) ++at;
        if (at < text.size() && is_non_ascii(text[at])) {
          const std::size_t length = std::min(utf8_length(text[at]), text.size() - at);
          out.append(text.substr(copied, at - copied));
          out += unicode_escape(text.substr(at, length));
          at += length;
          copied = at;
        }
      } else {
        at += 2;  // an escape: the escaped character never closes the string
      }
      continue;
    }
    if (text[at] == '"') {
      std::size_t run = 0;
      while (at < text.size() && text[at] == '"') {
        ++at;
        ++run;
      }
      if (run >= 3) break;  // up to two of the quotes belong to the value
      continue;
    }
    ++at;
  }
  if (copied == start) return std::nullopt;
  out.append(text.substr(copied, std::min(at, text.size()) - copied));
  return out;
}

std::optional<std::string> string_literal_value(const std::string& literal) {
  try {
    toml::table table = toml::parse("v = " + literal);
    return table["v"].value<std::string>();
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

}  // namespace

void keep_blanks_after_line_ending_backslash(toml::table& root, std::string_view text) {
  if (!has_candidate(text)) return;
  // The strings in source order; trees of dotted keys can be deep, so the
  // walk keeps its own stack.
  std::vector<std::pair<toml::source_position, toml::value<std::string>*>> strings;
  std::vector<toml::node*> pending{&root};
  while (!pending.empty()) {
    toml::node* node = pending.back();
    pending.pop_back();
    if (auto* table = node->as_table()) {
      for (auto&& [key, child] : *table) pending.push_back(&child);
    } else if (auto* array = node->as_array()) {
      for (toml::node& child : *array) pending.push_back(&child);
    } else if (auto* string = node->as_string()) {
      strings.emplace_back(string->source().begin, string);
    }
  }
  std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  ForwardOffsets offsets(text);
  for (const auto& [position, string] : strings) {
    const std::size_t start = offsets.offset(position);
    if (text.substr(start, 3) != "\"\"\"") continue;
    const std::optional<std::string> literal = with_escaped_first_characters(text, start);
    if (!literal) continue;
    if (std::optional<std::string> value = string_literal_value(*literal)) string->get() = std::move(*value);
  }
}

}  // namespace wick
