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
  // Further lines of a value made of lines are not indented; an empty value
  // still follows its space.
  EXPECT_EQ(format_fields({{"note", "a\nb", LineFeeds::Keep}, {"x", ""}}), "note: a\nb\nx:    \n");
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
      {"line feed", "web\nerror: forged", "web\\nerror: forged", "web\nerror: forged"},
      {"carriage return", "web\rx", "web\\rx", "web\\rx"},
      {"quotes and $()", "\"a\" '$(id)'", "\"a\" '$(id)'", "\"a\" '$(id)'"},
      {"escape", "\x1b[2J", "\\x1b[2J", "\\x1b[2J"},
      {"clipboard (OSC 52)", "\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07"},
      {"8-bit CSI",
       "\xc2\x9b"
       "1m",
       "\\u009b1m", "\\u009b1m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_fields({{"name", c.value}}), "name: " + c.one_line + "\n") << c.name;
    EXPECT_EQ(format_fields({{"note", c.value, LineFeeds::Keep}}), "note: " + c.lines + "\n") << c.name;
  }
}

TEST(DetailBlock, WriteAppendsToTheText) {
  std::string out = "head\n";
  write_aligned_fields(std::vector<DetailPair>{{"ab", "1"}, {"c", "2"}}, 2, out);
  EXPECT_EQ(out, "head\nab: 1\nc:  2\n");
}

}  // namespace
}  // namespace wick
