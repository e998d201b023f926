// Text from outside the program as a message quotes it: a server's words
// (a problem's detail, a diagnostic, a page cursor, a piece of a reply),
// a file's, or an argument of the command line echoed back. Such a text can
// be of any size and hold line breaks, so a message shows its start, on
// the message's own line, and how long it is: a line an operator can read,
// which nobody else can stretch or split. The rest of the escaping is the
// output kit's, done to the whole line as it is printed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wick {

// The most bytes of an outside text that a message shows.
inline constexpr std::size_t kShownTextBytes = 256;

// The most bytes of a file's path that a message shows: every path the
// system takes (PATH_MAX) shows whole, with the file's name at its end.
inline constexpr std::size_t kShownPathBytes = 4096;

// The text whole when it is at most `bound` bytes, else as many of its
// first bytes as make whole characters within them.
std::string_view shown_start(std::string_view text, std::size_t bound = kShownTextBytes);

// "" for a text shown whole, else cut_note(its size): what follows
// shown_start where it cut the text.
std::string shown_rest(std::string_view text, std::size_t bound = kShownTextBytes);

// "... ({size} bytes)": what follows the shown start of a text of `size`
// bytes in all.
std::string cut_note(std::size_t size);

// shown_start with each line feed written as `\n`, then shown_rest: the
// text as a message lays it into a line of its own.
std::string shown_text(std::string_view text);

// A file's path as shown_text shows a text, within kShownPathBytes.
std::string shown_path(std::string_view path);

// shown_start between double quotes, written as core/unicode.h's quoted()
// writes it (a line feed as `\n`), then shown_rest.
std::string shown_quoted(std::string_view text);

}  // namespace wick
