/*
 * Checks the UTF-8 helpers against literal byte strings, both well-formed and broken. Most tests
 * walk a table or a list of inputs and attach the case's name or bytes to a failure, so that one
 * bad case can be told from its neighbours. The decoding test fixes how many replacement
 * characters a broken sequence yields, and the cut test then uses that same decoder as its
 * measure, so a fault in lossy_utf8 can show up in both.
 */
#include "core/unicode.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(Trim, RemovesEveryWhiteSpaceCodePointAndNothingElse) {
  // All 25 code points of the property, from one to three bytes long in UTF-8.
  const char* white[] = {"\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00a0", "\u1680",
                         "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
                         "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
  for (const char* w : white) {
    // The character also stands between the letters, so a trim that removed inner white space
    // would fail here too.
    std::string text = std::string(w) + "a" + w + "b" + w;
    EXPECT_EQ(trim(text), std::string("a") + w + "b") << text;
    EXPECT_EQ(trim_start(text), std::string("a") + w + "b" + w) << text;
    EXPECT_EQ(trim_end(text), std::string(w) + "a" + w + "b") << text;
  }
  // Zero-width space, BOM and the other separators are not White_Space.
  for (const char* kept : {"\u200b", "\ufeff", "\x1c", "\u180e"}) {
    // The text is nothing but this character, so a trim that took it for white space would return
    // an empty string.
    EXPECT_EQ(trim(kept), kept);
  }
  EXPECT_EQ(trim(" \u3000 "), "");
  EXPECT_EQ(trim(""), "");
  // Invalid bytes stop the trim instead of being read as part of a character.
  EXPECT_EQ(trim("\xa0 a \xc2"), "\xa0 a \xc2");
}

TEST(CharCount, CountsCodePoints) {
  EXPECT_EQ(char_count(""), 0u);
  EXPECT_EQ(char_count("abc"), 3u);
  // Two, three and four bytes: nine bytes in all, but three characters.
  EXPECT_EQ(char_count("é€😀"), 3u);
  // A letter and its combining accent count as two, since code points are counted and not what a
  // reader sees as one character.
  EXPECT_EQ(char_count("e\u0301"), 2u);
}

TEST(LossyUtf8, OneReplacementPerMaximalInvalidSubpart) {
  const std::string r = "\ufffd";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // A subpart runs only as far as the bytes could still begin a valid character. F0 9F 98 could,
  // so the three give one replacement; 80 can never follow E0, so E0 80 AF gives three. Unicode's
  // example splits as F1 80 80, E1 80, C2, then "b", 80, "c", 80, BF, "d".
  const Case cases[] = {
      {"valid text unchanged", "aé€😀", "aé€😀"},
      {"lone continuation byte", "a\x80z", "a" + r + "z"},
      {"byte never used", "\xff\xfe", r + r},
      {"overlong two-byte form", "\xc0\xaf", r + r},
      {"overlong three-byte form", "\xe0\x80\xaf", r + r + r},
      {"surrogate", "\xed\xa0\x80", r + r + r},
      {"above U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
      {"truncated four-byte form is one subpart", "\xf0\x9f\x98z", r + "z"},
      {"truncated three-byte form at the end", "a\xe2\x82", "a" + r},
      {"invalid byte after eight ASCII bytes", "abcdefghijklmnop\x80q", "abcdefghijklmnop" + r + "q"},
      {"invalid byte among the first eight",
       "abc\xff"
       "defghijk",
       "abc" + r + "defghijk"},
      {"valid text after a long ASCII run", "abcdefghijklmnopq\u00e9", "abcdefghijklmnopq\u00e9"},
      {"Unicode's example", "\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64",
       "a" + r + r + r + "b" + r + "c" + r + r + "d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.name;
    // Decoding gives valid UTF-8, so the text comes back unchanged exactly when the input was
    // valid.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.name;
  }
}

// Text decoded in two parts cut there reads as the whole does, wherever
// the cut was asked for: inside characters, invalid subparts and runs of
// continuation bytes alike.
TEST(Utf8CutBefore, DecodingBothPartsGivesTheWhole) {
  const std::string texts[] = {
      "a\u00e9\u20ac\U0001F600z", "\xf0\x9f\x98z\xe2\x82", "\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64",
      "\xe2\x82\x82\x82\x82",     "\xc2\x85\xc2\x9f\xc2",  "\x80\x80\x80",
  };
  for (const std::string& text : texts) {
    // The end of the text is asked for as well, where the only possible cut is the size itself.
    for (std::size_t at = 0; at <= text.size(); ++at) {
      const std::size_t cut = utf8_cut_before(text, at);
      const std::string where = ::testing::PrintToString(text) + " at " + std::to_string(at);
      EXPECT_GE(cut, at) << where;
      EXPECT_LE(cut, text.size()) << where;
      EXPECT_EQ(lossy_utf8(text.substr(0, cut)) + lossy_utf8(text.substr(cut)), lossy_utf8(text)) << where;
    }
  }
  EXPECT_EQ(utf8_cut_before("ab", 1), 1u);
  // The euro sign takes bytes 1 to 3, so a cut asked for at 2 moves past its continuation bytes to
  // 4.
  EXPECT_EQ(utf8_cut_before("a\u20acb", 2), 4u);
  // Both bytes are continuation bytes, so no place to cut is found before the end.
  EXPECT_EQ(utf8_cut_before("\x80\x80", 0), 2u);
}

TEST(Quoted, EscapesUnprintableAndCombiningCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string quoted;
  };
  // The NUL case gives its length, because a plain literal would end at the NUL. U+09BE is a
  // spacing mark that still has Grapheme_Extend, so testing for nonspacing marks alone would miss
  // it.
  const Case cases[] = {
      {"plain", "web-1", R"("web-1")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"single quote stands", "it's", R"("it's")"},
      {"short escapes", "\t\r\n", R"("\t\r\n")"},
      {"NUL", std::string("a\0b", 3), R"("a\0b")"},
      {"control", "\x01\x1b", R"("\u{1}\u{1b}")"},
      {"delete", "\x7f", R"("\u{7f}")"},
      {"C1 control", "\u0085", R"("\u{85}")"},
      {"format characters", "\u200b\u00ad\ufeff", R"("\u{200b}\u{ad}\u{feff}")"},
      {"line and paragraph separators", "\u2028\u2029", R"("\u{2028}\u{2029}")"},
      {"unassigned", "\u0378", R"("\u{378}")"},
      {"unassigned plane", "\U000e0fff", R"("\u{e0fff}")"},
      {"combining mark", "e\u0301", R"("e\u{301}")"},
      {"combining mark first", "\u0301x", R"("\u{301}x")"},
      {"grapheme extend, spacing", "\u09be", R"("\u{9be}")"},
      {"printable non-ASCII stands", "é€😀", "\"é€😀\""},
      {"space separators stand", " \u00a0", "\" \u00a0\""},
      {"invalid bytes as replacement", "a\xff", "\"a\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.quoted) << c.name;
}

TEST(QuotedChar, UsesSingleQuotes) {
  EXPECT_EQ(quoted_char(U'a'), "'a'");
  EXPECT_EQ(quoted_char(U'\''), R"('\'')");
  // The double quote stands here, just as the single quote does in the double-quoted form.
  EXPECT_EQ(quoted_char(U'"'), R"('"')");
  EXPECT_EQ(quoted_char(U'\\'), R"('\\')");
  EXPECT_EQ(quoted_char(U'\n'), R"('\n')");
  EXPECT_EQ(quoted_char(U'\u0301'), R"('\u{301}')");
  EXPECT_EQ(quoted_char(U'é'), "'é'");
}

TEST(Utf8CharLengthAt, ValidCharactersAndEverythingElse) {
  // The refused forms sit on the borders of the valid ranges: E0 9F BF would be U+07FF in three
  // bytes, ED A0 80 is the first surrogate, and F4 90 80 80 would be U+110000. The last two cases
  // start inside a character and at the end of the text.
  const struct {
    std::string_view bytes;
    std::size_t at;
    std::size_t want;
  } cases[] = {
      {"a\xc3\xa9", 0, 1},        {"a\xc3\xa9", 1, 2},    {"\xe2\x82\xac", 0, 3},
      {"\xf0\x9f\x98\x80", 0, 4}, {"\xc0\x80", 0, 0},     {"\xc1\xbf", 0, 0},
      {"\xe0\x9f\xbf", 0, 0},     {"\xed\xa0\x80", 0, 0}, {"\xf4\x90\x80\x80", 0, 0},
      {"\xf5\x80\x80\x80", 0, 0}, {"\xe2\x82", 0, 0},     {"\x80", 0, 0},
      {"\xe2\x82\xac", 1, 0},     {"ab", 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_char_length_at(c.bytes, c.at), c.want)
        << ::testing::PrintToString(std::string(c.bytes)) << " at " << c.at;
  }
}

}  // namespace
}  // namespace wick
