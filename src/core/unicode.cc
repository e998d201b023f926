#include "core/unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include <unicode/uchar.h>

#include "core/text.h"

namespace wick {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at `pos` and moves `pos` past it. On invalid input
// returns nullopt and moves `pos` past the maximal invalid subpart: the lead
// byte and the continuation bytes that could still have begun a character.
std::optional<char32_t> decode_at(std::string_view bytes, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  char32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;
    return std::nullopt;
  }
  std::size_t i = pos + 1;
  for (int n = 1; n < length; ++n, ++i) {
    if (i >= bytes.size() || byte(i) < low || byte(i) > high) {
      pos = i;
      return std::nullopt;
    }
    c = (c << 6) | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  pos = i;
  return c;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// Start of the character that ends at `end` (exclusive), when the bytes
// before `end` form one.
std::optional<std::size_t> previous_start(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
      std::size_t pos = start;
      if (decode_at(text, pos) && pos == end) return start;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Characters shown as \u{hex} in the quoted form: controls, format
// characters, line and paragraph separators, unassigned code points (and
// surrogates, which valid text never holds) and combining marks.
// The end of the run of ASCII bytes from `pos`: most text is ASCII, and an
// ASCII byte is always a whole, valid character.
std::size_t ascii_run_end(std::string_view bytes, std::size_t pos) {
  // Eight bytes at a time while none has its high bit set.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (pos + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + pos, sizeof word);
    if (word & kHighBits) break;
    pos += 8;
  }
  while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
  return pos;
}

bool needs_unicode_escape(char32_t c) {
  auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(u)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_UNASSIGNED:
    case U_SURROGATE:
      return true;
    default:
      return false;
  }
}

void append_quoted_char(std::string& out, char32_t c, char quote) {
  switch (c) {
    case U'\t':
      out += "\\t";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\0':
      out += "\\0";
      return;
    case U'\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (c == static_cast<char32_t>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
    return;
  }
  if (needs_unicode_escape(c)) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (char32_t v = c; v != 0 || hex.empty(); v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    out += "\\u{" + hex + "}";
    return;
  }
  append_utf8(out, c);
}

}  // namespace

std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII: no decoding, no property lookup (its White_Space is isspace's).
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      if (!is_ascii_space(text[pos])) break;
      ++pos;
      continue;
    }
    std::size_t next = pos;
    auto c = decode_at(text, next);
    if (!c || !is_white_space(*c)) break;
    pos = next;
  }
  return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    if (static_cast<unsigned char>(text[end - 1]) < 0x80) {
      if (!is_ascii_space(text[end - 1])) break;
      --end;
      continue;
    }
    auto start = previous_start(text, end);
    if (!start) break;
    std::size_t pos = *start;
    if (!is_white_space(*decode_at(text, pos))) break;
    end = *start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::size_t char_count(std::string_view text) {
  // Every byte but the continuation bytes (10xxxxxx) begins a character.
  // Eight ASCII bytes at a time are all characters.
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::size_t continuations = 0;
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & kHighs) == 0) continue;
    for (std::size_t i = at; i < at + 8; ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++continuations;
    }
  }
  for (; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++continuations;
  }
  return text.size() - continuations;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t start = pos;
    pos = ascii_run_end(bytes, pos);
    if (pos > start) {
      out.append(bytes, start, pos - start);
    } else if (decode_at(bytes, pos)) {
      out.append(bytes, start, pos - start);
    } else {
      append_utf8(out, kReplacement);
    }
  }
  return out;
}

std::size_t utf8_cut_before(std::string_view bytes, std::size_t at) {
  // A decoded sequence only ever takes continuation bytes after its lead,
  // so none runs across a byte that is not one.
  while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) ++at;
  return std::min(at, bytes.size());
}

std::size_t utf8_char_length_at(std::string_view bytes, std::size_t at) {
  std::size_t pos = at;
  return at < bytes.size() && decode_at(bytes, pos) ? pos - at : 0;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    pos = ascii_run_end(bytes, pos);
    if (pos < bytes.size() && !decode_at(bytes, pos)) return false;
  }
  return true;
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) out.push_back(decode_at(bytes, pos).value_or(kReplacement));
  return out;
}

bool has_control_character(std::string_view text) {
  for (char32_t c : decode_utf8(text)) {
    if (is_control_character(c)) return true;
  }
  return false;
}

char32_t line_layout_control_at(std::string_view bytes, std::size_t at) {
  if (at + 3 > bytes.size() || bytes[at] != '\xE2') return 0;
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  const auto third = static_cast<unsigned char>(bytes[at + 2]);
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
  const char32_t code = 0x2000 | static_cast<char32_t>(second & 0x3F) << 6 | (third & 0x3F);
  return is_line_layout_control(code) ? code : 0;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char32_t c : decode_utf8(text)) append_quoted_char(out, c, '"');
  out.push_back('"');
  return out;
}

std::string quoted_char(char32_t c) {
  std::string out = "'";
  append_quoted_char(out, c, '\'');
  out.push_back('\'');
  return out;
}

}  // namespace wick
