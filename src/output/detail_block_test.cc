#include "output/detail_block.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(DetailBlock, Layouts) {
  const std::vector<DetailPair> three{{"name", "web"}, {"state", "ok"}, {"created", "2024-05-01T12:34:56Z"}};
  EXPECT_EQ(format_fields(three), "name:    web\nstate:   ok\ncreated: 2024-05-01T12:34:56Z\n");
  EXPECT_EQ(format_fields({{"id", "7"}}), "id: 7\n");
  EXPECT_EQ(format_fields({}), "");
  EXPECT_EQ(format_aligned_fields({{"id", "7"}}, 5), "id:    7\n");
  // An empty value still follows its space.
  EXPECT_EQ(format_fields({{"note", "a"}, {"x", ""}}), "note: a\nx:    \n");
}

// A value made of lines by design keeps them, each after the first starting
// in the values' column, so that none begins at the margin.
TEST(DetailBlock, FurtherLinesOfAValueStartInTheValuesColumn) {
  const struct {
    const char* name;
    std::string value;
    std::string shown;
  } cases[] = {
      {"two lines", "a\nb", "a\n             b"},
      {"a CR before the line feed is shown", "a\r\nb", "a\\r\n             b"},
      {"an empty line stays empty", "a\n\nb", "a\n\n             b"},
      {"a final line end leaves an empty line", "a\n", "a\n"},
      {"a first line that is empty", "\nb", "\n             b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_fields({{"description", c.value, LineFeeds::Keep}, {"x", "1"}}),
              "description: " + c.shown + "\nx:           1\n")
        << c.name;
  }
  // The column of the width given, or past a longer label.
  EXPECT_EQ(format_aligned_fields({{"id", "a\nb", LineFeeds::Keep}}, 4), "id:   a\n      b\n");
  EXPECT_EQ(format_aligned_fields({{"label", "a\nb", LineFeeds::Keep}}, 2), "label: a\n       b\n");
}

// A value is one line unless made of lines by design: a server's line feed
// cannot add a line of its own below the block.
TEST(DetailBlock, OneLineValuesEscapeWhatActsOnATerminal) {
  const struct {
    const char* name;
    std::string value;
    std::string one_line;
    std::string lines;
  } cases[] = {
      {"line feed", "web\nerror: forged", "web\\nerror: forged", "web\n      error: forged"},
      {"carriage return", "web\rx", "web\\rx", "web\\rx"},
      {"quotes and $()", "\"a\" '$(id)'", "\"a\" '$(id)'", "\"a\" '$(id)'"},
      {"escape", "\x1b[2J", "\\x1b[2J", "\\x1b[2J"},
      {"clipboard (OSC 52)", "\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07"},
      {"8-bit CSI",
       "\xc2\x9b"
       "1m",
       "\\u{9b}1m", "\\u{9b}1m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_fields({{"name", c.value}}), "name: " + c.one_line + "\n") << c.name;
    EXPECT_EQ(format_fields({{"note", c.value, LineFeeds::Keep}}), "note: " + c.lines + "\n") << c.name;
  }
}

// A block that shows every member of a reply has the reply's names as its
// labels: they are one line too.
TEST(DetailBlock, LabelsAreEscaped) {
  EXPECT_EQ(format_fields({{"a\nerror: forged", "1"}, {"b\x1b", "2"}}), "a\\nerror: forged: 1\nb\\x1b:            2\n");
}

TEST(DetailBlock, WriteAppendsToTheText) {
  std::string out = "head\n";
  write_aligned_fields(std::vector<DetailPair>{{"ab", "1"}, {"c", "2"}}, 2, out);
  EXPECT_EQ(out, "head\nab: 1\nc:  2\n");
}

}  // namespace
}  // namespace wick
