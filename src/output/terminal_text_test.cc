#include "output/terminal_text.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(TerminalText, EscapesWhatActsOnATerminal) {
  struct Case {
    const char* name;
    std::string text;
    std::string line;       // LineFeeds::Escape
    std::string multiline;  // LineFeeds::Keep
  };
  const Case cases[] = {
      {"plain ASCII is kept", "web-01 ok", "web-01 ok", "web-01 ok"},
      {"TAB stays raw", "a\tb", "a\tb", "a\tb"},
      {"CR and LF in their short forms; LF kept in a multi-line value", "a\r\nb", "a\\r\\nb", "a\\r\nb"},
      {"ESC and the rest of a colour sequence", "\x1b[31mred", "\\x1b[31mred", "\\x1b[31mred"},
      {"BEL, BS, NUL and DEL as hex", std::string("\a\b\0\x7f", 4), "\\x07\\x08\\x00\\x7f", "\\x07\\x08\\x00\\x7f"},
      {"an OSC 52 clipboard write", "\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07"},
      {"C1 controls as \\u{HH} (CSI, NEL, U+0080)",
       "\xc2\x9b"
       "2J\xc2\x85\xc2\x80",
       "\\u{9b}2J\\u{85}\\u{80}", "\\u{9b}2J\\u{85}\\u{80}"},
      {"the characters beside the C1 range are kept", "\xc2\xa0\xc2\x7f", "\xc2\xa0\xc2\\x7f", "\xc2\xa0\xc2\\x7f"},
      {"other characters are kept", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82",
       "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82"},
      {"a continuation byte 0x80-0x9F of a character is kept (\xe2\x82\xac)", "\xe2\x82\xac", "\xe2\x82\xac",
       "\xe2\x82\xac"},
      {"a lone byte 0x80-0x9F (8-bit C1) as hex",
       "a\x9b"
       "b\x80",
       "a\\x9bb\\x80", "a\\x9bb\\x80"},
      {"other bytes that are not UTF-8 are kept", "a\xff\xc3", "a\xff\xc3", "a\xff\xc3"},
      {"a cut character before a C1 byte", "\xe2\x9b", "\xe2\\x9b", "\xe2\\x9b"},
      {"an overlong form is no character: its C1 bytes as hex", "\xe0\x80\x9b", "\xe0\\x80\\x9b", "\xe0\\x80\\x9b"},
      {"a backslash is not escaped", "a\\x1b", "a\\x1b", "a\\x1b"},
      {"a right-to-left override, and the isolate that ends it, as \\u{HHHH}", "name\xe2\x80\xaetxt.exe\xe2\x81\xa9",
       "name\\u{202e}txt.exe\\u{2069}", "name\\u{202e}txt.exe\\u{2069}"},
      {"the line and paragraph separators, kept neither as breaks nor raw",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "a\\u{2028}b\\u{2029}", "a\\u{2028}b\\u{2029}"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminal_text(c.text), c.line);
    EXPECT_EQ(terminal_text(c.text, LineFeeds::Keep), c.multiline);
    EXPECT_EQ(needs_terminal_escape(c.text), c.line != c.text);
    EXPECT_EQ(needs_terminal_escape(c.text, LineFeeds::Keep), c.multiline != c.text);
    std::string storage;
    EXPECT_EQ(terminal_view(c.text, storage), c.line);
    std::string in_place = c.text;
    escape_for_terminal(in_place, LineFeeds::Keep);
    EXPECT_EQ(in_place, c.multiline);
    // What it writes holds nothing to escape: escaping twice changes nothing.
    EXPECT_EQ(terminal_text(c.line), c.line);
  }
}

// Of the block U+2000 to U+206F, exactly the characters that lay out the
// rest of a line otherwise than it reads are escaped: the separators
// U+2028 and U+2029 and the bidirectional controls U+202A to U+202E and
// U+2066 to U+2069. Their neighbours (U+2027, U+202F, U+2065, U+206A) and
// the other punctuation stay as they are.
TEST(TerminalText, EscapesWhatReordersOrBreaksALine) {
  for (char32_t code = 0x2000; code <= 0x206F; ++code) {
    const std::string raw{static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                          static_cast<char>(0x80 | (code & 0x3F))};
    const bool reorders = (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(code));
    const std::string text = "a" + raw + "b";
    const std::string want = reorders ? "a" + std::string(escape) + "b" : text;
    SCOPED_TRACE(escape);
    EXPECT_EQ(terminal_text(text), want);
    EXPECT_EQ(terminal_text(text, LineFeeds::Keep), want);
    EXPECT_EQ(needs_terminal_escape(text), reorders);
  }
}

// Outside text laid into a line: its line feeds written `\n`, nothing else
// touched (the line it joins is escaped as a whole when printed).
TEST(TerminalText, SingleLine) {
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"no line feed", "web 1", "web 1"},
      {"a line feed and a forged line", "ok\nerror: forged", "ok\\nerror: forged"},
      {"leading and trailing line feeds", "\na\n", "\\na\\n"},
      {"CR and other controls are left to the line's escape", "a\r\n\x1b", "a\r\\n\x1b"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(single_line(c.text), c.want) << c.name;
    // Printed, the text holds no line feed.
    EXPECT_EQ(terminal_text(single_line(c.text), LineFeeds::Keep), terminal_text(c.text)) << c.name;
  }
}

}  // namespace
}  // namespace wick
