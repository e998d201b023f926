/*
 * Tests the ASCII helpers against the C library over all 256 byte values, then the splitting and
 * the full case mappings against tables of inputs and expected results. The tables run in loops
 * with non-fatal checks, so one failing row does not hide the next, and each failure prints its
 * name or text.
 */
#include "core/text.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

// The C library's classes in the C locale are the independent answer for
// every byte, high bytes included (where a plain char is negative).
TEST(AsciiClasses, AgreeWithTheCLocaleForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    // The <cctype> functions take `b`, since a negative char other than EOF is undefined for them;
    // the helpers take the same byte as a char.
    const char c = static_cast<char>(b);
    SCOPED_TRACE(b);
    EXPECT_EQ(is_ascii_digit(c), std::isdigit(b) != 0);
    EXPECT_EQ(is_ascii_lower(c), std::islower(b) != 0);
    EXPECT_EQ(is_ascii_upper(c), std::isupper(b) != 0);
    EXPECT_EQ(is_ascii_letter(c), std::isalpha(b) != 0);
    EXPECT_EQ(is_ascii_alnum(c), std::isalnum(b) != 0);
    EXPECT_EQ(is_ascii_hex_digit(c), std::isxdigit(b) != 0);
    EXPECT_EQ(is_ascii_space(c), std::isspace(b) != 0);
    EXPECT_EQ(is_blank_or_line_end(c), std::isspace(b) != 0 && b != '\f' && b != '\v');
    EXPECT_EQ(is_octal_digit(c), b >= '0' && b <= '7');
    EXPECT_EQ(ascii_lower(c), static_cast<char>(std::tolower(b)));
    EXPECT_EQ(ascii_upper(c), static_cast<char>(std::toupper(b)));
    const int value = hex_digit_value(c);
    // strtol gives 0 for text that is no number, which would look like the digit '0', so isxdigit
    // picks out the bytes that must give -1.
    EXPECT_EQ(value, std::isxdigit(b) ? static_cast<int>(std::strtol(std::string(1, c).c_str(), nullptr, 16)) : -1);
  }
  // The two bytes of the accented letter stay as they are; the 'z' after them still changes.
  EXPECT_EQ(ascii_upper("value_name-\xC3\xA9z"), "VALUE_NAME-\xC3\xA9Z");
  EXPECT_EQ(ascii_lower("VALUE_NAME-\xC3\x89Z"), "value_name-\xC3\x89z");
}

TEST(SplitText, KeepsEmptyPieces) {
  struct Case {
    std::string text;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"a.b.c", {"a", "b", "c"}}, {"a..b", {"a", "", "b"}}, {".a.", {"", "a", ""}}, {"", {""}}, {"abc", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_text(c.text, '.'), c.pieces) << c.text;
}

TEST(ToLowerFull, MapsEveryScriptAndExpandsWhereTheMappingDoes) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  // The sigma stands alone, so it takes the ordinary small form, not the one for the end of a
  // word.
  const Case cases[] = {
      {"ascii", "My App", "my app"},
      {"german sharp s stays", "Größe", "größe"},
      {"kelvin sign becomes k", "\u212A", "k"},
      {"dotted capital I expands to two characters", "\u0130", "i\u0307"},
      {"greek capital sigma", "\u03A3", "\u03C3"},
      {"invalid bytes become replacement", "A\xff", "a\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower_full(c.in), c.want) << c.name;
}

TEST(UpperCase, FullMappingWithoutLocale) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // One character may become several: the "fi" ligature gives two letters, and the Greek iota with
  // two accents gives a capital and two combining marks.
  const Case cases[] = {
      {"", ""},
      {"zone", "ZONE"},
      {"rack_id-2", "RACK_ID-2"},
      {"straße", "STRASSE"},
      {"ﬁle", "FILE"},
      {"istanbul", "ISTANBUL"},
      {"ǆ", "Ǆ"},
      {"ΐ", "\u0399\u0308\u0301"},
      {"région", "RÉGION"},
  };
  for (const Case& c : cases) EXPECT_EQ(upper_case(c.text), c.upper) << c.text;
  EXPECT_EQ(upper_case("a\xff"), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace wick
