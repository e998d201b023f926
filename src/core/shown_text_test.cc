/*
 * Checks how outside text is cut and laid on one line, using tables of inputs with the exact
 * output expected. shown_text and shown_quoted run over the same cases, so both must cut at the
 * same byte and report the same size. Paths are checked against their own, larger bound.
 */
#include "core/shown_text.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ShownText, ShowsTheStartOfALongTextOnOneLineAndItsSize) {
  const std::string euro = "\xe2\x82\xac";  // three bytes
  struct Case {
    const char* name;
    std::string text;
    std::string shown;   // shown_text
    std::string quoted;  // shown_quoted; "" where quoted() writes the bytes otherwise
  };
  // The bound counts input bytes, before line feeds are written out: 11 bytes with two line feeds
  // plus 245 of the c's make 256, though 258 characters appear. With 255 a's before the euro sign,
  // byte 256 is a continuation byte, so the cut moves back to 255.
  const Case cases[] = {
      {"a short text whole", "detail", "detail", "\"detail\""},
      {"at the bound, whole", std::string(256, 'a'), std::string(256, 'a'), '"' + std::string(256, 'a') + '"'},
      {"one byte past it, cut", std::string(257, 'a'), std::string(256, 'a') + "... (257 bytes)",
       '"' + std::string(256, 'a') + "\"... (257 bytes)"},
      {"line feeds written out, counted as the bytes they are", "a\nerror: b\n" + std::string(300, 'c'),
       "a\\nerror: b\\n" + std::string(245, 'c') + "... (311 bytes)",
       "\"a\\nerror: b\\n" + std::string(245, 'c') + "\"... (311 bytes)"},
      {"a character the bound falls in is left out whole", std::string(255, 'a') + euro + "b",
       std::string(255, 'a') + "... (259 bytes)", '"' + std::string(255, 'a') + "\"... (259 bytes)"},
      {"a character that ends at the bound is kept", std::string(253, 'a') + euro + "b",
       std::string(253, 'a') + euro + "... (257 bytes)", '"' + std::string(253, 'a') + euro + "\"... (257 bytes)"},
      {"a run of continuation bytes after a character is cut where the bound falls", "a" + std::string(100'000, '\x80'),
       "a" + std::string(255, '\x80') + "... (100001 bytes)", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_text(c.text), c.shown) << c.name;
    // An empty expectation skips only the quoted check; shown_text is still compared.
    if (!c.quoted.empty()) EXPECT_EQ(shown_quoted(c.text), c.quoted) << c.name;
  }
}

// A path the system takes is shown whole, so that the name of its file is
// there; only a longer one is cut.
TEST(ShownText, PathsWithinWhatTheSystemTakes) {
  const std::string longest = "/" + std::string(4095, 'p');
  EXPECT_EQ(shown_path(longest), longest);
  // The cut at 4096 drops the q, the line feed and the r, yet the note counts all 4099 bytes.
  EXPECT_EQ(shown_path(longest + "q\nr"), longest + "... (4099 bytes)");
  EXPECT_EQ(shown_path("/a\nb"), "/a\\nb");
}

}  // namespace
}  // namespace wick
