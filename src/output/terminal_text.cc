#include "output/terminal_text.h"

#include "core/unicode.h"

namespace wick {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool is_c1_byte(unsigned char c) { return c >= 0x80 && c <= 0x9F; }
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 character that begins at `at`, or 0 when the
// bytes there are no character (a lone continuation byte, a cut sequence).
std::size_t utf8_length_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

// What the byte at `at` stands for on a terminal: `kind` tells the form
// and `length` how many bytes it covers; `code` is the character a Unicode
// escape writes.
struct Piece {
  enum Kind { Plain, Short, Hex, Unicode } kind = Plain;
  std::size_t length = 1;
  char32_t code = 0;
};

Piece piece_at(std::string_view text, std::size_t at, LineFeeds line_feeds) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x20) {
    if (c == '\t' || (c == '\n' && line_feeds == LineFeeds::Keep)) return {};
    if (c == '\r' || c == '\n') return {Piece::Short, 1};
    return {Piece::Hex, 1};
  }
  if (c == 0x7F) return {Piece::Hex, 1};
  if (c < 0x80) return {};
  const std::size_t length = utf8_length_at(text, at);
  if (length == 0) return {is_c1_byte(c) ? Piece::Hex : Piece::Plain, 1};
  if (c == 0xC2 && is_c1_byte(static_cast<unsigned char>(text[at + 1]))) {
    return {Piece::Unicode, 2, static_cast<unsigned char>(text[at + 1])};
  }
  if (const char32_t code = line_layout_control_at(text, at)) return {Piece::Unicode, 3, code};
  return {Piece::Plain, length};
}

void append_piece(std::string& out, std::string_view text, std::size_t at, const Piece& piece) {
  const auto c = static_cast<unsigned char>(text[at]);
  switch (piece.kind) {
    case Piece::Plain:
      out.append(text.substr(at, piece.length));
      break;
    case Piece::Short:
      out += c == '\r' ? "\\r" : "\\n";
      break;
    case Piece::Hex:
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
      break;
    case Piece::Unicode: {
      // The spelling of a message's quoted form, so that a character reads
      // alike whichever of the two showed it.
      out += "\\u{";
      int shift = 12;
      while (shift > 0 && ((piece.code >> shift) & 0xF) == 0) shift -= 4;
      for (; shift >= 0; shift -= 4) out.push_back(kHex[(piece.code >> shift) & 0xF]);
      out += '}';
      break;
    }
  }
}

// Printable ASCII needs no look at what follows: the fast path.
bool is_plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

bool needs_terminal_escape(std::string_view text, LineFeeds line_feeds) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_plain_ascii(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    const Piece piece = piece_at(text, at, line_feeds);
    if (piece.kind != Piece::Plain) return true;
    at += piece.length;
  }
  return false;
}

std::string terminal_text(std::string_view text, LineFeeds line_feeds) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    while (at < text.size() && is_plain_ascii(static_cast<unsigned char>(text[at]))) ++at;
    out.append(text.substr(start, at - start));
    if (at == text.size()) break;
    const Piece piece = piece_at(text, at, line_feeds);
    append_piece(out, text, at, piece);
    at += piece.length;
  }
  return out;
}

std::string_view terminal_view(std::string_view text, std::string& storage, LineFeeds line_feeds) {
  if (!needs_terminal_escape(text, line_feeds)) return text;
  storage = terminal_text(text, line_feeds);
  return storage;
}

void escape_for_terminal(std::string& text, LineFeeds line_feeds) {
  if (needs_terminal_escape(text, line_feeds)) text = terminal_text(text, line_feeds);
}

std::string single_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;;) {
    const std::size_t feed = text.find('\n', at);
    out.append(text.substr(at, feed - at));
    if (feed == std::string_view::npos) return out;
    out += "\\n";
    at = feed + 1;
  }
}

}  // namespace wick
