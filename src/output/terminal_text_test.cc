#include "output/terminal_text.h"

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
      {"C1 controls as \\u00HH (CSI, NEL, U+0080)",
       "\xc2\x9b"
       "2J\xc2\x85\xc2\x80",
       "\\u009b2J\\u0085\\u0080", "\\u009b2J\\u0085\\u0080"},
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
