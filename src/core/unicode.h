// Unicode helpers over UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wick {

// Removes Unicode White_Space (the 25 code points of the property, not
// isspace) from both ends.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// A control character (general category Cc): C0 controls, DEL and the C1
// controls.
inline bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }
// True when the text, decoded as lossy_utf8 does, holds one.
bool has_control_character(std::string_view text);

// A character that lays out the rest of a line otherwise than its bytes
// read, though it shows nothing: the line and paragraph separators U+2028
// and U+2029, which some viewers break a line at, and the bidirectional
// embeddings, overrides and isolates U+202A to U+202E and U+2066 to U+2069,
// which make a terminal that honours them show what follows reordered.
inline bool is_line_layout_control(char32_t c) { return (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }
// The line layout control whose UTF-8 encoding (three bytes led by 0xE2)
// begins at `at`; 0 when none does.
char32_t line_layout_control_at(std::string_view bytes, std::size_t at);

// Number of code points (characters) of valid UTF-8 text.
std::size_t char_count(std::string_view text);

// Decodes bytes as UTF-8, replacing each maximal invalid subpart with one
// U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// True when `bytes` is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The encoding of U+FEFF, which editors on Windows put before UTF-8 text to
// mark it as such: no part of the text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A place at or after `at` where `bytes` can be cut so that decoding the
// two parts one after the other gives what decoding the whole gives (valid
// characters and invalid subparts alike): before the first byte from `at`
// on that continues no sequence; `bytes.size()` when there is none.
std::size_t utf8_cut_before(std::string_view bytes, std::size_t at);

// The length of the valid UTF-8 character that begins at `at`, 0 when none
// does.
std::size_t utf8_char_length_at(std::string_view bytes, std::size_t at);

// The code points of `bytes`, decoded as lossy_utf8 does.
std::u32string decode_utf8(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t c);

// The quoted form of a text: double quotes; \" \\ \t \r \n \0 escaped; every
// non-printable character (control, format, line and paragraph separators,
// unassigned) and every Grapheme_Extend mark as \u{hex}.
std::string quoted(std::string_view text);
// These two keep std::quoted, which argument-dependent lookup finds for a
// std::string argument, from being chosen over the function above.
inline std::string quoted(const std::string& text) { return quoted(std::string_view(text)); }
inline std::string quoted(const char* text) { return quoted(std::string_view(text)); }

// The quoted form of one character: between single quotes, with \' escaped.
std::string quoted_char(char32_t c);

}  // namespace wick
