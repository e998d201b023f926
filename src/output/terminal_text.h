// Text from outside the program (server replies, MIB files, plug-in
// answers) made safe to show on a terminal: control characters could move
// the cursor, rewrite a line, set the title or the clipboard.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// Whether a line feed in the text is part of its layout (a multi-line value
// of a detail block or a message) or shown escaped (a table cell, an error
// line).
enum class LineFeeds { Escape, Keep };

// The text with every control character but TAB written out as an escape:
// CR as `\r`, LF as `\n` (kept raw with LineFeeds::Keep), the other C0
// controls and DEL as `\xHH` (ESC is `\x1b`), the C1 controls U+0080 to
// U+009F as `\u{HH}` (CSI is `\u{9b}`), and so the characters that lay out
// the rest of a line otherwise than its bytes read: the line and paragraph
// separators U+2028 and U+2029 and the bidirectional controls U+202A to
// U+202E and U+2066 to U+2069 (`\u{202e}`, the right-to-left override),
// written as a message's quoted form writes them. A
// byte 0x80 to 0x9F that is not part of a UTF-8 character is written
// `\xHH`, since a terminal in an 8-bit mode takes it for a C1 control;
// other bytes that are not UTF-8 pass unchanged.
// A backslash is not escaped. Everything else is copied as it is.
std::string terminal_text(std::string_view text, LineFeeds line_feeds = LineFeeds::Escape);

// Whether terminal_text would change the text.
bool needs_terminal_escape(std::string_view text, LineFeeds line_feeds = LineFeeds::Escape);

// The text itself when it needs no escape, else its escaped form kept in
// `storage`: no copy for the clean cells of a long table.
std::string_view terminal_view(std::string_view text, std::string& storage, LineFeeds line_feeds = LineFeeds::Escape);

// Escapes `text` where it is, when it needs it.
void escape_for_terminal(std::string& text, LineFeeds line_feeds = LineFeeds::Escape);

// The text with each line feed written as `\n`, and nothing else changed:
// outside text laid into a line of the program's own stays on that line,
// while the rest of it is escaped with the line when that is printed.
std::string single_line(std::string_view text);

}  // namespace wick
